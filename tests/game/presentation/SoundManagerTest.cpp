/*
 * Checks that the sound manager shares its audio sources as intended, by stepping the world in
 * frames of 1/60 s and looking at which voices are busy. The two pools hold the free voices:
 * playing an effect takes one out, and the passing of game time puts it back. A pool's size
 * therefore tells how many effects are under way, while the voices themselves are found through
 * the manager's child nodes. Music and the button click use sources outside the pools.
 */
#include "game/presentation/SoundManager.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/presentation/SoundActive.h"
#include "tests/support/FreshGame.h"

namespace {

std::shared_ptr<const engine::AudioClip> Tone(const char* name, float seconds) {
    engine::PcmData pcm;
    pcm.sampleRate = 8000;
    pcm.channels = 1;
    pcm.samples.assign(static_cast<size_t>(seconds * 8000), 0.1f);
    return engine::AudioClip::Create(name, std::move(pcm));
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Node* n = engine::Node::Create("SoundManager");
        // The node stays inactive until the volume and clips are set, so that the manager starts
        // with them and not with its defaults.
        n->SetActive(false);
        sound = n->AddComponent<SoundManager>();
        sound->ememySoundVolume = 40;
        sound->SoundGetGem = Tone("gem", 0.5f);
        sound->BGSoundLobby = Tone("lobby", 2.0f);
        sound->BGSoundPlay = Tone("play", 2.0f);
        sound->ButtonClick = Tone("click", 0.1f);
        n->SetActive(true);
        Step(1);
    }
    FreshGame fresh;
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine::World::Get().Step(1.0f / 60);
    }
    static int Playing(const std::vector<engine::AudioSource*>& sources) {
        int n = 0;
        for (auto* s : sources) n += s->isPlaying();
        return n;
    }
    // Lists the voices in child order, whether free or busy. A voice that is playing has left its
    // pool, so the pool alone could not show it.
    std::vector<engine::AudioSource*> Voices(const char* name) const {
        std::vector<engine::AudioSource*> out;
        for (int i = 0; i < sound->node().childCount(); ++i)
            if (sound->node().child(i)->name() == name)
                out.push_back(sound->node().child(i)->GetComponent<engine::AudioSource>());
        return out;
    }

    SoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, VoicesAreMadeAtStartWithTheOthersQuieter) {
    auto mine = Voices("EffectSoundMy");
    auto others = Voices("EffectSoundOther");
    ASSERT_EQ(mine.size(), 3u);
    ASSERT_EQ(others.size(), 3u);
    EXPECT_FLOAT_EQ(mine[0]->volume, 1.0f);
    // The volume of 40 set in SetUp acts as a percentage: 40 / 100 = 0.4.
    EXPECT_FLOAT_EQ(others[0]->volume, 0.4f);
    EXPECT_EQ(sound->audioSourcePoolMy.size(), 3u);
    EXPECT_EQ(sound->audioSourcePoolOthers.size(), 3u);
}

TEST_F(SoundManagerTest, AFourthRivalGemSoundIsDroppedWhileThreePlay) {
    auto others = Voices("EffectSoundOther");
    for (int rival : {1, 2, 3}) sound->PlayPlayerGetGem(rival);
    EXPECT_EQ(Playing(others), 3);
    EXPECT_TRUE(sound->audioSourcePoolOthers.empty());

    // Six frames are 0.1 s: the 0.5 s clips still play, and a voice restarted by the fourth call
    // would show a time below 0.05.
    Step(6);
    sound->PlayPlayerGetGem(4);  // dropped: nothing restarts
    EXPECT_EQ(Playing(others), 3);
    for (auto* s : others) EXPECT_GT(s->time(), 0.05f);
    // The player's own pool is separate.
    sound->PlayPlayerGetGem(0);
    EXPECT_EQ(Playing(Voices("EffectSoundMy")), 1);

    // Once the clip's length has passed the voices come back, oldest first.
    Step(30);
    // With the earlier 6 frames, 36 have passed, or 0.6 s, which is more than the clip's 0.5 s.
    EXPECT_EQ(sound->audioSourcePoolOthers.size(), 3u);
    EXPECT_EQ(sound->audioSourcePoolOthers.front().get(), others[0]);
    sound->PlayPlayerGetGem(4);
    EXPECT_TRUE(others[0]->isPlaying());
    EXPECT_EQ(sound->audioSourcePoolOthers.size(), 2u);
}

TEST_F(SoundManagerTest, VoicesReturnOnGameTimeSoAPauseKeepsThemBusy) {
    sound->PlayPlayerGetGem(0);
    engine::Time::SetTimeScale(0);
    // At scale 0 these 120 frames add no game time, although they would otherwise cover the clip
    // four times over.
    Step(120);
    EXPECT_EQ(sound->audioSourcePoolMy.size(), 2u);
    engine::Time::SetTimeScale(1);
    // 32 frames are about 0.53 s, just enough for a 0.5 s clip counted from the moment the pause
    // ends.
    Step(32);
    EXPECT_EQ(sound->audioSourcePoolMy.size(), 3u);
}

TEST_F(SoundManagerTest, MusicLoopsAndSwitchesAndClickPlaysOnItsOwnSource) {
    sound->PlayBGLobby();
    ASSERT_TRUE(sound->BGPlayer);
    EXPECT_EQ(sound->BGPlayer->clip, sound->BGSoundLobby);
    EXPECT_TRUE(sound->BGPlayer->loop);
    Step(180);  // past the clip's length: still playing
    EXPECT_TRUE(sound->BGPlayer->isPlaying());
    sound->PlayBGPlay();
    EXPECT_EQ(sound->BGPlayer->clip, sound->BGSoundPlay);
    // The lobby music had run for 3 s, so a time near zero shows that the new clip began from its
    // start.
    EXPECT_LT(sound->BGPlayer->time(), 0.1f);
    sound->StopBG();
    EXPECT_FALSE(sound->BGPlayer->isPlaying());

    sound->PlayButtonClick();
    ASSERT_TRUE(sound->SoundPlayer01);
    EXPECT_NE(sound->SoundPlayer01.get(), sound->BGPlayer.get());
    // The music was stopped above, so the click is the one voice left in the mixer.
    EXPECT_EQ(engine::AudioMixer::Get().activeVoiceCount(), 1);
}

TEST_F(SoundManagerTest, SoundActivePlaysThroughThePlayersPoolEachTimeItIsEnabled) {
    engine::Node* n = engine::Node::Create("Chime");
    n->SetActive(false);
    n->AddComponent<SoundActive>()->clip = Tone("chime", 0.2f);
    n->SetActive(true);
    EXPECT_EQ(sound->audioSourcePoolMy.size(), 2u);
    n->SetActive(false);
    n->SetActive(true);
    // No frame passes between the two enables, so the first voice is still out and a second is
    // taken: 3, then 2, then 1.
    EXPECT_EQ(sound->audioSourcePoolMy.size(), 1u);
    EXPECT_EQ(sound->audioSourcePoolOthers.size(), 3u);
}

}  // namespace

/*
 * Voices are created once, at Start or at the first request that comes before it. Effect voices
 * then circulate: PlayEffectSound takes one from the front of a pool, and the ReturnVoice routine
 * it starts puts it back at the end after the clip's length. A pool's current size is therefore
 * the number of further sounds it can take. Music and the button click stay outside the pools,
 * each with a source of its own.
 */
#include "game/presentation/SoundManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Node.h"

namespace {
const engine::Registration<SoundManager> reg("SoundManager", [](auto& f) {
    f.Field("BGSoundLobby", &SoundManager::BGSoundLobby)
        .Field("BGSoundPlay", &SoundManager::BGSoundPlay)
        .Field("BGPlayer", &SoundManager::BGPlayer)
        .Field("ButtonClick", &SoundManager::ButtonClick)
        .Field("SoundPlayer01", &SoundManager::SoundPlayer01)
        .Field("EffectSoundCountMy", &SoundManager::EffectSoundCountMy)
        .Field("EffectSoundCountOther", &SoundManager::EffectSoundCountOther)
        .Field("SoundRevive", &SoundManager::SoundRevive)
        .Field("SoundDie", &SoundManager::SoundDie)
        .Field("SoundGetGem", &SoundManager::SoundGetGem)
        .Field("ememySoundVolume", &SoundManager::ememySoundVolume);
});
}  // namespace

void SoundManager::Start() {
    CreateVoices();
}

engine::AudioSource* SoundManager::MakeSource(const char* name, float volume) {
    engine::Node* child = node().CreateChild(name);
    auto* source = child->AddComponent<engine::AudioSource>();
    source->volume = volume;
    return source;
}

void SoundManager::CreateVoices() {
    // Several entry points call this, so without the flag each call would add another full set of
    // voices.
    if (voicesCreated) return;
    voicesCreated = true;
    // A scene that names no music or click player still gets one.
    if (!BGPlayer) BGPlayer = MakeSource("BGPlayer", 1);
    if (!SoundPlayer01) SoundPlayer01 = MakeSource("SoundPlayer01", 1);
    for (int i = 0; i < EffectSoundCountMy; ++i)
        audioSourcePoolMy.emplace_back(MakeSource("EffectSoundMy", 1));
    // Percent becomes a factor, so 60 gives 0.6. It is read only here: a later change of the
    // setting does not reach voices already made.
    float otherVolume = static_cast<float>(ememySoundVolume) * 0.01f;
    for (int i = 0; i < EffectSoundCountOther; ++i)
        audioSourcePoolOthers.emplace_back(MakeSource("EffectSoundOther", otherVolume));
}

void SoundManager::PlayEffectSound(const Clip& clip, int playerIndex) {
    if (!clip) return;
    CreateVoices();  // asked for before the manager's first update
    bool mine = playerIndex == 0;
    auto& pool = mine ? audioSourcePoolMy : audioSourcePoolOthers;
    // References to destroyed sources test false and must go first, or front() could hand out a
    // dead one.
    std::erase_if(pool, [](const engine::Ref<engine::AudioSource>& r) { return !r; });
    if (pool.empty()) return;  // every voice is busy: the sound is dropped
    engine::Ref<engine::AudioSource> source = pool.front();
    pool.erase(pool.begin());
    source->clip = clip;
    source->loop = false;
    source->Play();
    // MINE travels with the voice so that it goes back to the pool it came from.
    StartRoutine(ReturnVoice(source, mine, clip->length()));
}

engine::Routine SoundManager::ReturnVoice(engine::Ref<engine::AudioSource> source, bool mine, float seconds) {
    co_await engine::Wait(seconds);
    // The source can be destroyed during the wait.
    if (!source) co_return;
    (mine ? audioSourcePoolMy : audioSourcePoolOthers).push_back(source);
}

void SoundManager::PlayBG(const Clip& clip) {
    CreateVoices();
    engine::AudioSource* player = BGPlayer.get();
    if (!player) return;
    player->clip = clip;
    player->loop = true;
    player->Play();
}

void SoundManager::StopBG() {
    if (engine::AudioSource* player = BGPlayer.get()) player->Stop();
}

void SoundManager::PlayButtonClick() {
    CreateVoices();
    engine::AudioSource* player = SoundPlayer01.get();
    if (player && ButtonClick) player->PlayOneShot(ButtonClick);
}

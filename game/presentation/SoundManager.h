#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Routine.h"
#include "game/core/SceneSingleton.h"

// Music, the button click and the fighters' effect sounds. Effect sounds go through two small
// pools of voices, one for the player's own sounds and a quieter one for everybody else's; a
// sound asked for while every voice of its pool is busy is dropped.
class SoundManager : public SceneSingleton<SoundManager> {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;

    // Plays CLIP once on a free voice: the player's pool when PLAYERINDEX is 0, else the others'.
    void PlayEffectSound(const Clip& clip, int playerIndex);
    void PlayPlayerRevive(int playerIndex) { PlayEffectSound(SoundRevive, playerIndex); }
    void PlayPlayerDie(int playerIndex) { PlayEffectSound(SoundDie, playerIndex); }
    void PlayPlayerGetGem(int playerIndex) { PlayEffectSound(SoundGetGem, playerIndex); }
    void PlayBGLobby() { PlayBG(BGSoundLobby); }
    void PlayBGPlay() { PlayBG(BGSoundPlay); }
    void StopBG();
    void PlayButtonClick();

    // Designer settings.
    Clip BGSoundLobby;
    Clip BGSoundPlay;
    engine::Ref<engine::AudioSource> BGPlayer;
    Clip ButtonClick;
    engine::Ref<engine::AudioSource> SoundPlayer01;
    int EffectSoundCountMy = 3;
    int EffectSoundCountOther = 3;
    Clip SoundRevive;
    Clip SoundDie;
    Clip SoundGetGem;
    int ememySoundVolume = 60;  // percent

    // Idle voices of each pool.
    std::vector<engine::Ref<engine::AudioSource>> audioSourcePoolMy;
    std::vector<engine::Ref<engine::AudioSource>> audioSourcePoolOthers;

protected:
    void Start() override;

private:
    void CreateVoices();
    void PlayBG(const Clip& clip);
    engine::AudioSource* MakeSource(const char* name, float volume);
    engine::Routine ReturnVoice(engine::Ref<engine::AudioSource> source, bool mine, float seconds);

    bool voicesCreated = false;
};

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "tests/support/FreshGame.h"

namespace {
// No voice plays and the global pause is off.
const FreshGame::Part part(FreshGame::Part::When::AfterTheWorld, [] {
    engine::AudioMixer::Get().Reset();
    engine::AudioListener::SetPause(false);
});
}  // namespace

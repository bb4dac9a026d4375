/*
 * Each enabling asks the sound manager for one playback as player 0, and without a clip or a
 * manager nothing happens.
 */
#include "game/presentation/SoundActive.h"

#include "game/presentation/SoundManager.h"

namespace {
const engine::Registration<SoundActive> reg("SoundActive",
                                            [](auto& f) { f.Field("clip", &SoundActive::clip); });
}  // namespace

void SoundActive::OnEnable() {
    if (!clip) return;
    if (SoundManager* manager = SoundManager::instance()) manager->PlayEffectSound(clip, 0);
}

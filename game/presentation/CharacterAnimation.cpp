#include "game/presentation/CharacterAnimation.h"

#include <string>

#include "engine/core/Log.h"

namespace {
const engine::Registration<CharacterAnimation> reg("CharacterAnimation", [](auto& f) {
    f.Field("weaponDummy", &CharacterAnimation::weaponDummy)
        .Field("weaponEffectDummy", &CharacterAnimation::weaponEffectDummy)
        .Field("animation", &CharacterAnimation::animation);
});

const std::string kAnimEnd = "OnAnimEnd";
}  // namespace

void CharacterAnimation::Awake() {
    engine::Animation* anim = node().GetComponent<engine::Animation>();
    if (!anim) anim = node().AddComponent<engine::Animation>();
    player = anim;

    anim->ClearClips();
    animList.clear();
    for (const auto& clip : animation) {
        if (!clip) {
            // Keep the numbering: a missing slot stays empty rather than shifting the others.
            animList.push_back(nullptr);
            continue;
        }
        if (!clip->HasEvent(kAnimEnd)) clip->AddEvent(clip->length, kAnimEnd);
        anim->AddClip(clip);
        animList.push_back(clip);
    }
}

void CharacterAnimation::Play(int animIndex, float speed) {
    engine::Animation* anim = player.get();
    if (animIndex < 0 || animIndex >= static_cast<int>(animList.size()) ||
        !animList[static_cast<size_t>(animIndex)] || !anim) {
        engine::Log::Error("CharacterAnimation on " + node().name() + ": no clip number " +
                           std::to_string(animIndex));
        return;
    }
    const auto& clip = animList[static_cast<size_t>(animIndex)];
    // The player holds clips by name; a model may use one clip file for several slots, so make
    // sure the slot's own copy is the one registered before playing it.
    if (anim->GetClip(clip->name) != clip.get()) anim->AddClip(clip);
    currrentAnimIndex = animIndex;
    anim->Play(clip->name, speed);
}

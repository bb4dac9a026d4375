#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Node;
}
class PlayCharacter;

// One behaviour of a brain: it turns a decision into the fighter's movement and attack commands
// and keeps issuing them every frame while it is selected. It refers to the fighter and to its
// targets, owning none of them.
class AIActionBase {
public:
    virtual ~AIActionBase() = default;

    // Every frame while this action is selected.
    virtual void UpdateAction() {}
    // Starts (or restarts) the action; true when it took effect.
    virtual bool Run() { return false; }
    virtual void Stop() {}

    void SetCharacter(PlayCharacter& fighter);
    // A vanished attack target is stored as none.
    void SetTarget(engine::Node* moveTarget, PlayCharacter* attackTarget);

    engine::Ref<PlayCharacter> character;
    engine::Ref<engine::Node> moveTarget;
    engine::Ref<PlayCharacter> attackTarget;

protected:
    void OnStart() {}
    // The fighter is busy with an attack (or being hit, or dead): actions leave it alone.
    bool FighterBusy() const;
    // The fighter standing at the move target, if it is one.
    PlayCharacter* MoveTargetFighter() const;
    engine::Vec3 Position() const;

    static engine::Vec3 Normalized(const engine::Vec3& v);
    // A wander offset: whole units from -6 to 5 on both ground axes.
    static engine::Vec3 RandomOffset();
};

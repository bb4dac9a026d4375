/*
 * Passes solid collisions on to the thrown weapon: fighters to OnHitPlayer, walls to OnHitWall.
 * SetInfo must run first, since without a weapon every collision is ignored.
 */
#include "game/combat/WeaponDamage.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/physics/Collision.h"
#include "game/combat/PlayCharacter.h"
#include "game/combat/PlayCharacterAttribute.h"
#include "game/combat/WeaponThrow.h"

namespace {
const engine::Registration<WeaponDamage> reg("WeaponDamage");
}  // namespace

void WeaponDamage::SetInfo(WeaponThrow* throwMain, int thrower) {
    weapon = throwMain;
    playerIndex = thrower;
}

void WeaponDamage::OnCollisionEnter(const engine::Collision& collision) {
    engine::Node* other = collision.node();
    if (!other || !weapon) return;
    // Sides are not compared: anyone but the thrower can be hit, team-mates too.
    if (auto* attr = other->GetComponent<PlayCharacterAttribute>(); attr && attr->characterMain) {
        // The thrower's own body is not a hit, but it still falls through to the wall tag test
        // below.
        if (attr->characterMain->GetPlayerIndex() != playerIndex) {
            weapon->OnHitPlayer(attr->characterMain.get());
            return;
        }
    }
    if (other->CompareTag("WeaponWall")) weapon->OnHitWall(collision);
}

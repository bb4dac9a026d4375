/*
 * Stages a fight without a match: Start installs this object as the match rules and spawns one
 * fighter per entry, Update makes them attack on a timer, and OnDestroy uninstalls it. The lists
 * live and nextAttack are filled together and share an index, which is also the fighter's
 * playerIndex, so entry 0 is the player's fighter and the rest are rivals. The rule queries search
 * the same live list.
 */
#include "game/combat/CombatReviewDirector.h"

#include <algorithm>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "game/combat/PlayCharacter.h"

namespace engine {
template <>
struct FieldTraits<CombatReviewDirector::Entry> {
    static bool Load(const Json& j, CombatReviewDirector::Entry& out, LoadContext& ctx,
                     const std::string& m) {
        if (!j.is_object()) return ctx.Fail(m, "expected {characterNo, position, poison}"), false;
        // Keys are checked before any value is read, so a misspelt member fails the load instead
        // of quietly leaving the default in place.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "characterNo" && it.key() != "position" && it.key() != "poison")
                return ctx.Fail(m + "/" + it.key(), "unknown member"), false;
        return FieldTraits<int>::Load(j.value("characterNo", Json(1)), out.characterNo, ctx,
                                      m + "/characterNo") &&
               FieldTraits<Vec3>::Load(j.value("position", Json::array({0, 0, 0})), out.position, ctx,
                                       m + "/position") &&
               FieldTraits<bool>::Load(j.value("poison", Json(false)), out.poison, ctx, m + "/poison");
    }
};
}  // namespace engine

namespace {
const engine::Registration<CombatReviewDirector> reg("CombatReviewDirector", [](auto& f) {
    f.Field("fighters", &CombatReviewDirector::fighters)
        .Field("attackInterval", &CombatReviewDirector::attackInterval)
        .Field("hp", &CombatReviewDirector::hp);
});

}  // namespace

void CombatReviewDirector::Start() {
    // Installed before any fighter exists, because ResetCharacter below already asks the current
    // match for the player's fighter.
    IMatchRules::Install(this);
    for (size_t i = 0; i < fighters.size(); ++i) {
        const Entry& e = fighters[i];
        engine::Node* n = engine::Node::Create("Fighter" + std::to_string(i));
        n->SetPosition(e.position);
        auto* f = n->AddComponent<PlayCharacter>();
        GamePlayCharacterInfo info;
        info.playerIndex = static_cast<int>(i);
        info.team = i == 0 ? PlayerID::blue : PlayerID::red;
        info.characterNo = e.characterNo;
        info.nickName = "Review" + std::to_string(i);
        info.abilityInfo.CharacterLv = 1;
        info.abilityInfo.PlayLv = 1;
        f->SetCharacterInfo(info);
        f->CreateCharacter(true);
        // The scene may run without the tables: the review brings its own stats.
        f->hp = hp;
        if (f->damage <= 0) f->damage = 40;
        if (f->speed <= 0) f->speed = 5;
        // Copies hp, damage and speed into the current values, so it has to follow the stat
        // changes above.
        f->ResetCharacter(true);
        if (e.poison) {
            // Has to come after CreateCharacter, which puts weaponAbility back to its defaults.
            f->weaponAbility->poisonTime = 4.5f;
            f->weaponAbility->poisonDamage = 15;
        }
        f->Show();
        // Ready ends the spawn protection that Show gave fighter 0, so with this order hits count
        // from the start.
        f->Ready(true);
        live.emplace_back(f);
        // Staggered, so the weapons are in the air at different moments.
        nextAttack.push_back(0.3f + 0.25f * static_cast<float>(i));
    }
}

void CombatReviewDirector::Update() {
    const float dt = engine::Time::deltaTime();
    for (size_t i = 0; i < live.size(); ++i) {
        PlayCharacter* f = live[i].get();
        if (!f) continue;
        PlayCharacter* target = GetNearestCharacter(*f, 100);
        // The timers stand still while a fighter has no target.
        if (!target) continue;
        engine::Vec3 toTarget = target->node().position() - f->node().position();
        toTarget.y = 0;
        const float range = f->GetThrowDistance();
        if (i == 0) {
            // The player's stick, held toward a point just short of the target: the marker shows where
            // the lob lands without hiding under the target.
            const float len = glm::length(toTarget);
            // The stick's length is a share of the throw range. With a range of 10, a target 5
            // away gives 0.4 and the marker sits 4 out; one 2 away gives 0.16, raised to 0.35.
            // That floor stays above the tap length, so OnAttack reads the vector as an aim.
            const engine::Vec3 stick =
                len > 0 && range > 0 ? toTarget / len * std::min(1.0f, std::max(0.35f, 0.8f * len / range))
                                     : toTarget;
            f->OnAim(stick);
            nextAttack[i] -= dt;
            if (nextAttack[i] <= 0) {
                f->OnAttack(stick);
                nextAttack[i] = attackInterval;
            }
            continue;
        }
        nextAttack[i] -= dt;
        if (nextAttack[i] > 0) continue;
        f->OnAttack(toTarget);
        f->OnAttackStop();
        nextAttack[i] = attackInterval;
    }
}

void CombatReviewDirector::OnDestroy() {
    IMatchRules::Uninstall(this);
}

PlayCharacter* CombatReviewDirector::GetMyCharacter() {
    return live.empty() ? nullptr : live[0].get();
}

PlayCharacter* CombatReviewDirector::GetPlayCharacter(int index) {
    for (auto& f : live)
        if (f && f->GetPlayerIndex() == index) return f.get();
    return nullptr;
}

PlayCharacter* CombatReviewDirector::GetNearestCharacter(PlayCharacter& me, float maxDistance) {
    PlayCharacter* best = nullptr;
    float bestDistance = maxDistance;
    for (auto& f : live) {
        if (!f || f.get() == &me || f->GetCurrentState() == PlayCharacter::CharacterState::die) continue;
        const float d = glm::length(f->node().position() - me.node().position());
        // The limit shrinks to the closest fighter so far. One exactly at maxDistance still
        // counts, and of two equally near the later in the list wins.
        if (d <= bestDistance) best = f.get(), bestDistance = d;
    }
    return best;
}

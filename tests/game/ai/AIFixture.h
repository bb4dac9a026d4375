/*
 * Sets up a small, fully known world for brain tests: two templates with round scores, a catalogue
 * with fixed ring radii, and a match whose gems, richest fighter and end flags are plain fields a
 * test can set. AIMatch passes the fighter questions on to the fake match of the base fixture and
 * answers the gem and end-phase ones itself. SetUp swaps it in after the base fixture has
 * installed its own match, and TearDown takes it out before the base cleans up. Tests then make
 * fighters, fetch their brains with RivalBrain or NPCBrain, and shape the situation through
 * Strength, Gem and the fields of ai.
 */
#pragma once
#include <string>
#include <vector>

#include "../combat/FighterFixture.h"
#include "game/ai/AICharacterNPC.h"
#include "game/ai/AICharacterPlayer.h"
#include "game/ai/AIConfig.h"

// The fighters' fake match, plus the gems and the end-phase flags the brains ask about.
class AIMatch : public IMatchRules {
public:
    // Keeps a reference, not a copy, so changes a test makes to the fake match are seen here at
    // once; that match must outlive this one.
    explicit AIMatch(FakeMatch& fighters) : base(fighters) {}

    PlayCharacter* GetMyCharacter() override { return base.GetMyCharacter(); }
    GamePlayState GetCurrentState() const override { return base.GetCurrentState(); }
    const std::vector<engine::Ref<PlayCharacter>>& GetCharacterListLive() const override {
        return base.GetCharacterListLive();
    }
    PlayCharacter* GetPlayCharacter(int index) override { return base.GetPlayCharacter(index); }
    PlayCharacter* GetNearestCharacter(PlayCharacter& me, float d) override {
        return base.GetNearestCharacter(me, d);
    }
    // Scans the live fighters and narrows the limit with each hit. The asker and NPCs are passed
    // over, a fighter exactly at distance d counts, and of two equally near the later one in the
    // list wins. Height is part of the distance. Gives null when nobody fits.
    PlayCharacter* GetNearestCharacterOnly(PlayCharacter& me, float d) override {
        PlayCharacter* best = nullptr;
        float bestDistance = d;
        for (auto& c : base.live) {
            if (!c || c.get() == &me || c->GetTeamSide() == PlayerID::npc) continue;
            const float dist = glm::length(c->node().position() - me.node().position());
            if (dist <= bestDistance) best = c.get(), bestDistance = dist;
        }
        return best;
    }
    // Ignores who is asking and gives whatever the test stored, so a test must not name the asker
    // itself unless it means to.
    PlayCharacter* GetMaxGemCharacter(PlayCharacter&) override { return richest.get(); }
    // The same narrowing search over the listed gems, with maxDistance included. A gem that is not
    // in the list cannot be found, even if its node is in the scene.
    DropItem* GetNearestGem(const engine::Vec3& pos, float maxDistance) override {
        DropItem* best = nullptr;
        float bestDistance = maxDistance;
        for (auto& gem : gems) {
            if (!gem) continue;
            const float d = glm::length(gem->node().position() - pos);
            if (d <= bestDistance) best = gem.get(), bestDistance = d;
        }
        return best;
    }
    bool IsGameEndReady() const override { return endReady; }
    bool IsGameEndAlmost() const override { return endAlmost; }
    void Die(PlayCharacter& c, int enemy) override { base.Die(c, enemy); }
    void Respawned(PlayCharacter& c) override { base.Respawned(c); }
    void CheckHealer() override {}
    void CheckAbility() override {}
    void EnterNextStep() override {}
    // The arena stays the fake match's own, so setting match.arena in a test also changes what the
    // brains see.
    IArenaRules* GetCurrentStage() override { return &base.arena; }

    FakeMatch& base;
    std::vector<engine::Ref<DropItem>> gems;
    engine::Ref<PlayCharacter> richest;
    // Two independent flags: setting endAlmost does not set endReady, so a test for the last phase
    // sets both.
    bool endReady = false, endAlmost = false;
};

// Fighters with real brains from small AI templates, the AI catalogue in the scene and the fake
// match above installed.
class AIFixture : public FighterFixture {
protected:
    void SetUp() override {
        FighterFixture::SetUp();
        // The base fixture has installed its own match by now; it is taken out first so that the
        // brains ask ai instead.
        IMatchRules::Uninstall(&match);
        IMatchRules::Install(&ai);
        // Action types 0 to 3 are Stand, Move, Attack and RunAway, also the order within a
        // scoreList. State 0 is healthy and 1 hurt; target states 0 to 2 are Attack, Warning and
        // RunAway. A healthy rival facing a weaker enemy thus scores 30 + 10 + 20 = 60 on Attack.
        content.Write("templates/TestRival.json",
                      R"({"name": "TestRival", "components": [{"AICharacterPlayer": {
            "actionList": [
              {"type": 0, "defalutScore": 10, "stateList": [{"type": 0, "score": 0}, {"type": 1, "score": 20}]},
              {"type": 1, "defalutScore": 20, "stateList": [{"type": 0, "score": 5}, {"type": 1, "score": 0}]},
              {"type": 2, "defalutScore": 30, "stateList": [{"type": 0, "score": 10}, {"type": 1, "score": -20}]},
              {"type": 3, "defalutScore": 0, "stateList": [{"type": 0, "score": 0}, {"type": 1, "score": 30}]}],
            "targetState": [
              {"type": 0, "scoreList": [0, 0, 20, 0]},
              {"type": 1, "scoreList": [0, 10, 0, 0]},
              {"type": 2, "scoreList": [0, 0, 0, 40]}],
            "TargetJudgeMin": 0, "TargetJudgeMax": 5, "RunAwayHP": 0.3,
            "DecisionTimeMin": 0.5, "DecisionTimeMax": 1.5}}]})");
        // For the NPC, decision 0 stands for an enemy in attack range and 1 for one in target
        // range; state 0 is normal and 1 warning. An enemy 7 units away gives Attack 30 + 7 = 37,
        // and one at 3 units 100 more.
        content.Write("templates/TestNPCBrain.json",
                      R"({"name": "TestNPCBrain", "components": [{"AICharacterNPC": {
            "actionList": [
              {"type": 0, "defalutScore": 10, "decisionList": [{"type": 0, "score": 0}, {"type": 1, "score": 0}, {"type": 2, "score": 0}],
               "stateList": [{"type": 0, "score": 20}, {"type": 1, "score": 0}]},
              {"type": 1, "defalutScore": 10, "decisionList": [{"type": 0, "score": 0}, {"type": 1, "score": 0}, {"type": 2, "score": 0}],
               "stateList": [{"type": 0, "score": 5}, {"type": 1, "score": 0}]},
              {"type": 2, "defalutScore": 0, "decisionList": [{"type": 0, "score": 100}, {"type": 1, "score": 30}, {"type": 2, "score": 0}],
               "stateList": [{"type": 0, "score": 0}, {"type": 1, "score": 7}]},
              {"type": 3, "defalutScore": 0, "decisionList": [{"type": 0, "score": 0}, {"type": 1, "score": 0}, {"type": 2, "score": 50}],
               "stateList": [{"type": 0, "score": 0}, {"type": 1, "score": 0}]}],
            "AttackRange": 3, "TargetRange": 8, "RunAwayHP": 0.2, "TargetRangeWarning": 4,
            "DecisionTimeMin": 0.5, "DecisionTimeMax": 1.0}}]})");
        catalogue = Manager<AIConfig>("AIConfig", [](AIConfig& c) {
            // The radii must grow outwards, as a fighter belongs to the first ring that holds it:
            // 5 units is strike, 9 alert, 19 surrounding.
            c.StrikeArea = 6;
            c.AlertArea = 12;
            c.SurroundingArea = 20;
            c.AIPlayerList = {{"TestRival"}};
            c.AINPCList = {{"TestNPCBrain"}};
        });
    }
    void TearDown() override {
        IMatchRules::Uninstall(&ai);
        // The lookup is shared by all tests and outlives the scene, so it is emptied before the
        // catalogue behind it goes away.
        ICharacterBrain::NPCTemplateLookup() = nullptr;
        FighterFixture::TearDown();
    }

    // Null when the fighter has no brain or one of another kind, so tests check the result before
    // relying on it.
    AICharacterPlayer* RivalBrain(PlayCharacter* f) {
        return dynamic_cast<AICharacterPlayer*>(f->AICharacterIns.get());
    }
    AICharacterNPC* NPCBrain(PlayCharacter* f) {
        return dynamic_cast<AICharacterNPC*>(f->AICharacterIns.get());
    }
    // Sets the figures the strength rating reads: damage and HP against a base HP of 100.
    static void Strength(PlayCharacter* f, float damage, float hp) {
        f->currentDamage = damage;
        f->hp = 100;
        f->HPAdd = 0;
        f->currentHP = hp;
    }
    // Listing the gem in ai.gems is what lets a brain find it; the node alone would not be enough.
    DropItem* Gem(const engine::Vec3& at) {
        engine::Node* n = engine::Node::Create("Gem");
        n->SetPosition(at);
        DropItem* gem = n->AddComponent<DropItem>();
        ai.gems.emplace_back(gem);
        return gem;
    }

    // Built on the base fixture's match, which exists before this member and is destroyed after
    // it.
    AIMatch ai{match};
    AIConfig* catalogue = nullptr;
};

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../match/MatchSupport.h"
#include "AIFixture.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/platform/Settings.h"
#include "game/ai/NPCCharacter.h"
#include "game/match/GamePlayManager.h"
#include "game/match/StageList.h"
#include "game/profile/UserDataManager.h"
#include "game/services/AdManager.h"
#include "game/ui/UIPopupGameResult.h"
#include "game/ui/UIPopupManager.h"
#include "game/ui/UIPopupStageNextStep.h"
#include "game/ui/UIPopup_Respawn.h"
#include "game/ui/UIPopup_RewardAds.h"

namespace {

// A real match of rival brains over real fighters: no arena (everyone stands on open ground), the
// small test fighters and their knives, the profile in memory and the popups the match opens.
class AIMatchTest : public AIFixture {
protected:
    void SetUp() override {
        AIFixture::SetUp();
        IMatchRules::Uninstall(&ai);
        // The fighters' knives get a hit sphere that deals their damage.
        content.Write("templates/TestKnife.json", R"({"name": "TestKnife", "scale": 0.5,
            "components": [{"WeaponThrow": {"throwType": 0, "speed": 10, "distance": 8, "weaponDamage": "Hit"}}],
            "children": [{"name": "Hit", "components": [{"SphereCollider": {"radius": 0.3}}, {"WeaponDamage": {}}]}]})");

        UseTestProfile();

        // One step: the player and eight rivals, nobody comes in late.
        auto row = std::make_shared<TableStageInfo>();
        row->StageNo = 1, row->MapIndex = 1, row->EnemyCount = 9, row->TotalEnemyCount = 9, row->IsOpen = 1;
        tables->StageList[1].push_back(row);
        for (int grade = 1; grade <= 30; ++grade) tables->LvExpList.Set(grade, grade * 100);
        tables->UserNickNameList = {"Rival"};
        auto alloc = std::make_shared<TableCharacterEnemyInfo>();
        alloc->StageNo = 1, alloc->Step = 1, alloc->CharacterLv = 1, alloc->PlayLv = 1, alloc->AIIndex = 1;
        tables->EnemyAllocList[1][1].push_back(alloc);
        config->rankPoint = {{1, 100, 50, 2}, {10, 10, 5, 0}};

        popups = AddMatchPopups(*hud);
        Manager<AdManager>("AdManager", [](AdManager&) {});
        WriteArena();
        Manager<StageList>("StageList", [](StageList& l) {
            l.stageList = {{"TestArena"}};
            l.stageTown = {"Town"};
        });
        manager = Manager<GamePlayManager>("GamePlayManager", [](GamePlayManager& m) {
            m.CharacterRed = engine::Node::Create("CharacterRed");
            m.DropItem = {"TestGem"};
            m.CharacterMy = engine::Node::Create("CharacterMy")->AddComponent<PlayCharacter>();
        });
        Step(1);
    }
    // An arena 50 units across: nine spawn points on a ring, eight gem points, a golem and a crab,
    // and a battle area that starts closing in after 20 s.
    void WriteArena() {
        engine::Layers::Define(11, "Item");
        content.Write("templates/TestGem.json", R"({"name": "TestGem", "layer": "Item",
            "components": [{"DropItem": {"collider": "Pickup"}}],
            "children": [{"name": "Pickup", "components": [{"SphereCollider": {"isTrigger": true, "radius": 0.6}},
                                                          {"CollisionEvent": {}}]}]})");
        content.Write("templates/Town.json",
                      R"({"name": "Town", "components": [{"StageInfo": {"stageName": "Town"}}]})");
        auto ring = [](int count, float radius) {
            std::string out;
            for (int i = 0; i < count; ++i) {
                const float a = 6.2832f * static_cast<float>(i) / static_cast<float>(count);
                if (!out.empty()) out += ", ";
                out += R"({"name": "P)" + std::to_string(i) + R"(", "position": [)" +
                       std::to_string(radius * std::cos(a)) + ", 0, " + std::to_string(radius * std::sin(a)) +
                       "]}";
            }
            return out;
        };
        const std::string npc =
            R"({"name": "%s", "components": [{"NPCCharacter": {"CharacterNo": 101, "AINo": 1,
            "NPC_hp": 300, "NPC_damage": 20, "NPC_speed": 3, "NPC_dieDropAmount": 3}}]})";
        auto named = [&](const char* name) {
            std::string s = npc;
            s.replace(s.find("%s"), 2, name);
            return s;
        };
        content.Write("templates/TestArena.json", R"({"name": "TestArena",
            "components": [{"StageInfo": {"stageName": "TestArena", "spawnZonePlayer": "SpawnPlayer",
                "spawnZoneNPC": "SpawnNPC", "npcPlayer": "NPC", "spawnZoneGem": "SpawnGem",
                "battleArea": "BattleArea", "startBattleAreaSize": 25, "finishBattleAreaSize": 4,
                "battleAreaStartTime": 20, "battleAreaSpeed": 0.5}}],
            "children": [{"name": "SpawnPlayer", "children": [)" +
                                                      ring(9, 14) + R"(]},
                         {"name": "SpawnNPC", "children": [)" +
                                                      ring(2, 5) + R"(]},
                         {"name": "SpawnGem", "children": [)" +
                                                      ring(8, 9) + R"(]},
                         {"name": "NPC", "children": [)" +
                                                      named("Golem") + ", " + named("Crab") + R"(]},
                         {"name": "BattleArea", "scale": [1, 0.5, 1]}]})");
    }
    std::vector<PlayCharacter*> LiveRivals() {
        std::vector<PlayCharacter*> out;
        for (auto& r : manager->characterListLive)
            if (r && r.get() != manager->GetMyCharacter()) out.push_back(r.get());
        return out;
    }

    UIPopupManager* popups = nullptr;
    GamePlayManager* manager = nullptr;
};

TEST_F(AIMatchTest, EightRivalsAndTwoNPCsFightUntilOneRivalIsLeftAndTheStepEnds) {
    engine::Random::Seed(2024);
    manager->StartPlay(1, 1);
    ASSERT_EQ(LiveRivals().size(), 8u);
    ASSERT_EQ(manager->characterListNPC.size(), 2u);
    StepSeconds(2.1f);
    ASSERT_EQ(manager->currentState, GamePlayState::play);
    for (auto& npc : manager->characterListNPC) ASSERT_NE(NPCBrain(npc.get()), nullptr);

    // The player's fighter has no brain: it waits out of everyone's sight, untouchable, while
    // the rivals fight it out (the closing area drives the wary ones together).
    PlayCharacter* my = manager->GetMyCharacter();
    my->immortal = true;
    my->node().SetPosition({600, 0, 600});
    float seconds = 0;
    constexpr float kFightLimit = 400;
    while (LiveRivals().size() > 1 && seconds < kFightLimit) {
        StepSeconds(1);
        seconds += 1;
    }
    ASSERT_EQ(LiveRivals().size(), 1u) << "after " << seconds << " s of game time";
    EXPECT_GE(seconds, 15) << "eight fighters of 200 HP do not fall in a few throws";
    EXPECT_EQ(manager->currentState, GamePlayState::play);

    // The player steps up beside the survivor and stands still: one of the two falls (to the
    // survivor's throws or to the closed area) and the step ends.
    PlayCharacter* survivor = LiveRivals().front();
    my->immortal = false;
    my->node().SetPosition(survivor->node().position() + engine::Vec3(3, 0, 0));
    float endgame = 0;
    while (manager->currentState != GamePlayState::gameend && endgame < 120) {
        StepSeconds(1);
        endgame += 1;
    }
    EXPECT_EQ(manager->currentState, GamePlayState::gameend) << "after " << endgame << " s more";
}

TEST_F(AIMatchTest, NPCsPassOverEachOtherForTheNearestFighterWhoIsNotAnNPC) {
    engine::Random::Seed(7);
    manager->StartPlay(1, 1);
    StepSeconds(2.1f);
    ASSERT_EQ(manager->currentState, GamePlayState::play);
    ASSERT_EQ(manager->characterListNPC.size(), 2u);
    PlayCharacter* golem = manager->characterListNPC[0].get();
    PlayCharacter* crab = manager->characterListNPC[1].get();
    // The two NPCs stand side by side; one rival waits six units off, everyone else far away.
    PlayCharacter* my = manager->GetMyCharacter();
    my->immortal = true;
    my->node().SetPosition({400, 0, 400});
    std::vector<PlayCharacter*> rivals = LiveRivals();
    for (size_t i = 0; i < rivals.size(); ++i) {
        rivals[i]->immortal = true;
        rivals[i]->node().SetPosition({-400.0f - 10.0f * static_cast<float>(i), 0, 400});
    }
    PlayCharacter* rival = rivals.front();
    golem->node().SetPosition({0, 0, 0});
    crab->node().SetPosition({1, 0, 0});
    rival->node().SetPosition({7, 0, 0});

    EXPECT_EQ(manager->GetNearestCharacterOnly(*golem, 1000), rival);
    EXPECT_EQ(manager->GetNearestCharacterOnly(*crab, 1000), rival);
    EXPECT_EQ(manager->GetNearestCharacterOnly(*golem, 5), nullptr) << "nobody else within 5 units";

    // Their brains agree: whenever an NPC has an enemy over the next decisions, it is the rival.
    int sightings = 0;
    for (int frame = 0; frame < 90; ++frame) {
        StepSeconds(1.0f / 60);
        for (PlayCharacter* npc : {golem, crab})
            if (PlayCharacter* enemy = NPCBrain(npc)->GetDebugAttackTarget()) {
                EXPECT_EQ(enemy, rival) << "frame " << frame;
                ++sightings;
            }
    }
    EXPECT_GT(sightings, 0);
}

}  // namespace

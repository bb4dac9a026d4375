// The shipped arenas and the town: each template the main scene lists loads and has what a match
// needs (enough spawn points for the table's largest step, NPC fighters with their points, gem
// points, the battle area, walls and floor on their layers, every point on the floor and clear of
// walls); the town has its characters, its three triggers and a spawn point.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/Content.h"
#include "engine/core/Json.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/ai/NPCCharacter.h"
#include "game/match/StageInfo.h"
#include "game/match/StageTown.h"
#include "tests/support/FreshGame.h"

namespace {

// Template names in scene order. Position matters: the MapIndex of the stage table is the position
// in arenas plus one.
struct StageListContent {
    std::vector<std::string> arenas;
    std::string town;
};

// The StageList settings of the main scene.
StageListContent MainSceneStages() {
    StageListContent out;
    auto text = engine::Content::ReadText("scenes/main.json");
    // A fatal assertion needs a function that returns void, so a missing file is recorded as a
    // failure here and an empty result goes back to the caller.
    EXPECT_TRUE(text);
    if (!text) return out;
    const engine::Json scene = engine::Json::parse(*text);
    for (const auto& root : scene["roots"])
        for (const auto& c : root.value("components", engine::Json::array()))
            if (c.contains("StageList")) {
                for (const auto& t : c["StageList"]["stageList"]) out.arenas.push_back(t.get<std::string>());
                // Without a stageTown entry the name stays empty, and the town test then fails on
                // its name check.
                out.town = c["StageList"].value("stageTown", "");
            }
    return out;
}

// The largest EnemyCount of the stage table per MapIndex.
std::map<int, int> LargestEnemyCountByMap() {
    std::map<int, int> out;
    auto text = engine::Content::ReadText("Table/Table_StageList.csv");
    EXPECT_TRUE(text);
    if (!text) return out;
    std::istringstream in(*text);
    std::string line;
    std::getline(in, line);  // header: StageNo,Name,IMG,MapIndex,EnemyCount,...
    while (std::getline(in, line)) {
        // With CRLF line ends a blank line still holds a carriage return.
        if (line.empty() || line[0] == '\r') continue;
        std::vector<std::string> cells;
        std::stringstream cellStream(line);
        // Splits at every comma with no regard for quotes, so the columns up to EnemyCount must
        // not contain commas of their own.
        for (std::string cell; std::getline(cellStream, cell, ',');) cells.push_back(cell);
        if (cells.size() < 5) continue;
        const int map = std::stoi(cells[3]), enemies = std::stoi(cells[4]);
        // A map seen for the first time starts at 0. Rows of 8 and 12 enemies for the same map
        // leave 12.
        out[map] = std::max(out[map], enemies);
    }
    return out;
}

class StageContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The layer names must be loaded before the masks below are looked up from them.
        ASSERT_TRUE(engine::Layers::LoadFile("config/layers.json"));
        engine::Templates::Reload();
        wallMask = engine::Layers::GetMask("Wall");
        floorMask = engine::Layers::GetMask("Floor");
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine::World::Get().Step(1.0f / 60);
    }
    // A fighter standing at P: on the floor, its body clear of every wall.
    void ExpectStandable(const engine::Vec3& p, const std::string& what) {
        SCOPED_TRACE(what);
        engine::RaycastHit hit;
        // The ray starts 5 above the point and is 10 long, so it finds a floor up to 5 below the
        // point as well. Triggers do not count as floor.
        EXPECT_TRUE(engine::Physics::Raycast(p + engine::Vec3(0, 5, 0), {0, -1, 0}, 10, floorMask, hit,
                                             engine::QueryTriggerInteraction::Ignore))
            << "no floor under " << p.x << " " << p.z;
        // The sphere spans heights 0.2 to 1.4 above the point, so a wall that ends lower than 0.2
        // goes unnoticed.
        auto walls = engine::Physics::OverlapSphere(p + engine::Vec3(0, 0.8f, 0), 0.6f, wallMask,
                                                    engine::QueryTriggerInteraction::Ignore);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(walls.empty()) << p.x << " " << p.z << " is inside " << walls.front()->node().Path();
    }
    // Walks the whole tree under root, root included, with an explicit stack. The result is not in
    // sibling order, so callers should rely on its contents and not on its sequence.
    static std::vector<engine::Node*> Tagged(engine::Node& root, const std::string& tag) {
        std::vector<engine::Node*> out;
        std::vector<engine::Node*> open{&root};
        while (!open.empty()) {
            engine::Node* n = open.back();
            open.pop_back();
            if (n->CompareTag(tag)) out.push_back(n);
            for (int i = 0; i < n->childCount(); ++i) open.push_back(n->child(i));
        }
        return out;
    }

    FreshGame fresh;
    int wallMask = 0, floorMask = 0;
};

TEST_F(StageContentTest, TheTableUsesEveryArenaOfTheListAndNoOther) {
    const StageListContent stages = MainSceneStages();
    // The order is pinned as well as the names, since reordering the list would send table rows to
    // different arenas.
    ASSERT_EQ(stages.arenas, (std::vector<std::string>{"Arena_Meadow", "Arena_Harbor", "Arena_Ruins",
                                                       "Arena_Frost", "Arena_Forge"}));
    std::set<int> used;
    for (auto [map, enemies] : LargestEnemyCountByMap()) {
        EXPECT_GE(map, 1);
        EXPECT_LE(map, static_cast<int>(stages.arenas.size()));
        used.insert(map);
    }
    // Each index lies between 1 and 5, so five distinct values mean every arena is used.
    EXPECT_EQ(used.size(), stages.arenas.size());
}

TEST_F(StageContentTest, EveryArenaHasWhatAMatchNeeds) {
    const StageListContent stages = MainSceneStages();
    const std::map<int, int> largest = LargestEnemyCountByMap();
    for (size_t i = 0; i < stages.arenas.size(); ++i) {
        const std::string& name = stages.arenas[i];
        SCOPED_TRACE(name);
        engine::LogCapture log;
        engine::Node* arena = engine::Instantiate(name);
        ASSERT_NE(arena, nullptr);
        // Any line logged while the template is built counts as a failure, and the first one is
        // shown.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
        StageInfo* info = arena->GetComponent<StageInfo>();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->stageName, name);
        Step(1);

        // Arena 0 in the list is map 1 in the table. An arena without rows gets 0 here, and the
        // next check still asks for at least 10 spawn points.
        const int needed = largest.count(static_cast<int>(i) + 1) ? largest.at(static_cast<int>(i) + 1) : 0;
        EXPECT_GE(static_cast<int>(info->spawnzonePlayerList.size()), std::max(needed, 10));
        EXPECT_GE(info->spawnzoneNPCList.size(), info->GetNPCList().size());
        EXPECT_GE(info->spawnzoneGemList.size(), 8u);
        EXPECT_LE(info->spawnzoneGemList.size(), 16u);
        ASSERT_TRUE(info->battleArea);
        // The battle area shrinks during a match, so it must start larger than it finishes.
        EXPECT_GT(info->startBattleAreaSize, info->finishBattleAreaSize);
        EXPECT_GT(info->battleAreaSpeed, 0);
        for (const auto& npc : info->GetNPCList()) {
            auto* neutral = dynamic_cast<NPCCharacter*>(npc.get());
            ASSERT_NE(neutral, nullptr) << npc->node().name();
            EXPECT_TRUE(neutral->CharacterNo == 101 || neutral->CharacterNo == 102);
        }

        // Checked in both directions: here each tagged wall must be on the Wall layer with a solid
        // collider, and below each collider on that layer must carry the tag.
        const auto walls = Tagged(*arena, "WeaponWall");
        EXPECT_GE(walls.size(), 4u);
        for (engine::Node* wall : walls) {
            EXPECT_EQ(wall->layer(), engine::Layers::NameToLayer("Wall")) << wall->Path();
            auto* c = wall->GetComponent<engine::Collider>();
            EXPECT_TRUE(c && !c->isTrigger) << wall->Path();
        }
        // Whatever blocks is a weapon wall, so thrown weapons stop at it.
        for (auto* c : arena->GetComponentsInChildren<engine::Collider>())
            if (c->node().layer() == engine::Layers::NameToLayer("Wall")) {
                EXPECT_TRUE(c->node().CompareTag("WeaponWall")) << c->node().Path();
            }

        // Tests the four corners of the square around each spawn point. With a width of 2 the
        // offsets are -2 and 1 on both axes. Points between the corners are not tested.
        const int w = info->spawnZoneWidth;
        for (const auto& p : info->spawnzonePlayerList)
            for (int dx : {-w, w - 1})
                for (int dz : {-w, w - 1})
                    ExpectStandable(p->position() + engine::Vec3(dx, 0, dz), "spawn " + p->name());
        for (const auto& p : info->spawnzoneNPCList) ExpectStandable(p->position(), "NPC spawn " + p->name());
        for (const auto& g : info->spawnzoneGemList)
            ExpectStandable(g.position->position(), "gem " + g.position->name());
        // The arena must be gone before the next one is built, or its floor and walls would answer
        // the next arena's physics queries.
        engine::DestroyImmediate(arena);
        Step(1);
    }
}

TEST_F(StageContentTest, TheTownHasItsHealerTrainerGateAndASpawnPoint) {
    const StageListContent stages = MainSceneStages();
    ASSERT_EQ(stages.town, "Town");
    engine::LogCapture log;
    engine::Node* town = engine::Instantiate(stages.town);
    ASSERT_NE(town, nullptr);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    Step(1);
    StageInfo* info = town->GetComponent<StageInfo>();
    ASSERT_NE(info, nullptr);
    // Exactly one, unlike the arenas, which need at least ten.
    ASSERT_EQ(info->spawnzonePlayerList.size(), 1u);
    ExpectStandable(info->spawnzonePlayerList[0]->position(), "town spawn");
    StageTown* labels = town->GetComponent<StageTown>();
    ASSERT_NE(labels, nullptr);
    EXPECT_TRUE(labels->healer && labels->abilityHelper);
    for (const char* tag : {"TownHealer", "TownAbility", "TownGate"}) {
        SCOPED_TRACE(tag);
        const auto nodes = Tagged(*town, tag);
        // The tag must be unique in the town; a second node with the same tag fails as surely as a
        // missing one.
        ASSERT_EQ(nodes.size(), 1u);
        auto* c = nodes[0]->GetComponent<engine::Collider>();
        ASSERT_NE(c, nullptr);
        // It has to be a trigger so that it does not block the fighter. The check below drops the
        // node's position to height 0 first, because ExpectStandable measures from foot level.
        EXPECT_TRUE(c->isTrigger);
        // A fighter can walk into it: its middle stands on the floor, clear of walls.
        ExpectStandable(nodes[0]->position() - engine::Vec3(0, nodes[0]->position().y, 0), tag);
    }
}

}  // namespace

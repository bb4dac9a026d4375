// The arena as the match uses it: one arena loaded at a time, start positions, the spawn point
// for a fighter entering mid-match with its two-second reservation, match time and the shrinking
// battle area, the gem points and their refill on real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../combat/FighterFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/core/SceneObjectPool.h"
#include "game/match/GamePlayManager.h"
#include "game/match/StageInfo.h"
#include "game/match/StageList.h"

namespace {

const engine::Registration<FakeBrain> fakeBrain("FakeBrain");

// Child nodes at the given x, z places.
std::string Points(std::initializer_list<std::pair<float, float>> places) {
    // Names count up from P0 in the order given, and y is 0 throughout: {{0, 20}, {5, 20}} gives
    // P0 at (0, 0, 20) and P1 at (5, 0, 20). The collection test compares these names with the gem
    // points' indices.
    std::string out;
    int i = 0;
    for (auto [x, z] : places) {
        if (!out.empty()) out += ", ";
        out += R"({"name": "P)" + std::to_string(i++) + R"(", "position": [)" + std::to_string(x) + ", 0, " +
               std::to_string(z) + "]}";
    }
    return out;
}

// Each test begins with the templates written and the managers made, but with no arena loaded. A
// test loads what it needs through the stage list, and loading a second arena replaces the first,
// so an earlier StageInfo pointer must not be used after that.
class StageInfoTest : public FighterFixture {
protected:
    void SetUp() override {
        FighterFixture::SetUp();
        engine::Layers::Define(11, "Item");
        content.Write("templates/TestGem.json", R"({"name": "TestGem", "layer": "Item",
            "components": [{"DropItem": {"collider": "Pickup"}}],
            "children": [{"name": "Pickup", "components": [{"SphereCollider": {"isTrigger": true, "radius": 0.6}},
                                                          {"CollisionEvent": {}}]}]})");
        // The player points differ in x, so a test can tell from x alone which point it was given.
        // With width 0 the positions handed out are exactly these points.
        WriteArena("ArenaA", 0, Points({{0, 0}, {10, 0}, {20, 0}, {-10, 0}}),
                   Points({{0, 20}, {5, 20}, {10, 20}}), R"(, "gemRespawnTime": 10)");
        WriteArena("ArenaB", 3, Points({{0, 0}, {4, 0}}), "", "");
        content.Write("templates/Town.json",
                      R"({"name": "Town", "components": [{"StageInfo": {"stageName": "Town"}}]})");

        manager =
            Manager<GamePlayManager>("GamePlayManager", [](GamePlayManager& m) { m.DropItem = {"TestGem"}; });
        IMatchRules::Install(&match);  // the fighters report to the fake match
        // Arena numbers count from 1: LoadStage(1) is ArenaA and LoadStage(2) is ArenaB. The town
        // has its own list and takes no number.
        stages = Manager<StageList>("StageList", [](StageList& l) {
            l.stageList = {{"ArenaA"}, {"ArenaB"}};
            l.stageTown = {"Town"};
        });
        Step(1);
    }

    // An arena with player spawn points PLAYERS, gem points GEMS, an NPC fighter (active) and an
    // inactive one, and a battle area at (0, 0, 0).
    void WriteArena(const std::string& name, int width, const std::string& players, const std::string& gems,
                    const std::string& settings) {
        // The names in the StageInfo fields must match the child nodes further down. SETTINGS is
        // pasted in raw after the last field, so it is either empty or starts with a comma. Sign
        // has no PlayCharacter and Sleeping is inactive, which leaves Crab as the one NPC fighter
        // to collect. The ring's height of 0.5 differs from its other sides so that a change to y
        // would show.
        content.Write("templates/" + name + ".json", R"({"name": ")" + name + R"(",
            "components": [{"StageInfo": {"stageName": ")" +
                                                         name + R"(", "spawnZonePlayer": "SpawnPlayer",
                "spawnZoneNPC": "SpawnNPC", "spawnZoneWidth": )" +
                                                         std::to_string(width) + R"(,
                "npcPlayer": "NPC", "spawnZoneGem": "SpawnGem", "battleArea": "BattleArea")" +
                                                         settings + R"(}}],
            "children": [{"name": "SpawnPlayer", "children": [)" +
                                                         players + R"(]},
                         {"name": "SpawnNPC", "children": [)" +
                                                         Points({{-20, -20}, {20, -20}}) + R"(]},
                         {"name": "SpawnGem", "children": [)" +
                                                         gems + R"(]},
                         {"name": "NPC", "children": [
                             {"name": "Crab", "components": [{"PlayCharacter": {}}]},
                             {"name": "Sleeping", "active": false, "components": [{"PlayCharacter": {}}]},
                             {"name": "Sign"}]},
                         {"name": "BattleArea", "scale": [1, 0.5, 1]}]})");
    }

    // The check is an EXPECT because a gtest ASSERT returns without a value and cannot stand in a
    // function that returns one. A failed load is therefore reported here and the null still
    // reaches the caller.
    StageInfo* LoadA() {
        StageInfo* stage = stages->LoadStage(1);
        EXPECT_NE(stage, nullptr);
        return stage;
    }
    // Real seconds pass as frames, whatever the time scale.
    void StepReal(float seconds) { StepSeconds(seconds); }
    static bool Near(const engine::Vec3& a, const engine::Vec3& b) { return glm::length(a - b) < 1e-4f; }

    GamePlayManager* manager = nullptr;
    StageList* stages = nullptr;
};

TEST_F(StageInfoTest, TheListKeepsOneArenaLoadedAndRefusesNumbersOutsideItsTemplates) {
    for (auto [no, valid] : {std::pair{0, false}, {1, true}, {2, true}, {3, false}, {-1, false}})
        EXPECT_EQ(stages->IsStageInfo(no), valid) << no;

    StageInfo* a = LoadA();
    EXPECT_EQ(stages->GetCurrentStage(), a);
    EXPECT_EQ(a->node().parent(), &stages->node());
    EXPECT_TRUE(Near(a->node().localPosition(), {0, 0, 0}));
    StageInfo* b = stages->LoadStage(2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->stageName, "ArenaB");
    // The replaced arena is counted out only after a frame has passed, so each child count in this
    // test is read after a Step.
    Step(1);
    EXPECT_EQ(stages->node().childCount(), 1);

    {
        engine::LogCapture log;
        // A refused number does more than return null: the arena loaded before it goes as well,
        // which the child count of 0 after the next frame shows.
        EXPECT_EQ(stages->LoadStage(3), nullptr);
        EXPECT_TRUE(log.Contains("no arena 3"));
    }
    Step(1);
    EXPECT_EQ(stages->node().childCount(), 0);

    // The town becomes the current stage just as an arena does, and ClearStage removes it the same
    // way.
    StageInfo* town = stages->LoadTownStage();
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(stages->GetCurrentStage(), town);
    stages->ClearStage();
    Step(1);
    EXPECT_EQ(stages->node().childCount(), 0);
}

TEST_F(StageInfoTest, CreationCollectsTheSpawnPointsActiveNPCFightersAndGemPoints) {
    StageInfo* a = LoadA();
    EXPECT_EQ(a->spawnzonePlayerList.size(), 4u);
    EXPECT_EQ(a->spawnzoneNPCList.size(), 2u);
    // ASSERT, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(a->GetNPCList().size(), 1u);
    EXPECT_EQ(a->GetNPCList()[0]->node().name(), "Crab");
    ASSERT_EQ(a->spawnzoneGemList.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a->spawnzoneGemList[i].index, i);
        EXPECT_EQ(a->spawnzoneGemList[i].position->name(), "P" + std::to_string(i));
        // Creation only records the points; they stay empty until StartPlay puts gems on them.
        EXPECT_FALSE(a->spawnzoneGemList[i].gem);
    }
    StageInfo* b = stages->LoadStage(2);
    EXPECT_TRUE(b->spawnzoneGemList.empty());
}

TEST_F(StageInfoTest, StartPositionsUseEachSpawnPointOnceWithAnOffsetInsideItsWidth) {
    // A fixed seed makes the random draws the same on every run.
    engine::Random::Seed(7);
    StageInfo* a = LoadA();  // width 0: exactly the points
    for (int round = 0; round < 20; ++round) {
        auto spots = a->GetPlayerSpawnZoneList(4);
        ASSERT_EQ(spots.size(), 4u);
        std::vector<float> xs;
        for (auto& s : spots) xs.push_back(s.x);
        std::sort(xs.begin(), xs.end());
        // Four fighters on four points must use each point once, so the sorted x values are the
        // same every round whatever the order drawn. A point used twice would show as a repeated
        // value, such as -10, 0, 0, 20.
        EXPECT_EQ(xs, (std::vector<float>{-10, 0, 10, 20}));
    }
    auto npcs = a->GetNPCSpawnZoneList(2);
    ASSERT_EQ(npcs.size(), 2u);
    EXPECT_NE(npcs[0].x, npcs[1].x);
    for (auto& n : npcs) EXPECT_EQ(std::abs(n.x), 20);

    StageInfo* b = stages->LoadStage(2);  // width 3, points at x 0 and 4
    // One counter for each whole offset, stored at offset + 3: -3 counts in slot 0 and 2 in slot
    // 5.
    std::vector<int> seenDx(6, 0);
    for (int round = 0; round < 200; ++round) {
        auto spots = b->GetPlayerSpawnZoneList(2);
        ASSERT_EQ(spots.size(), 2u);
        // Offsets run from -3 to 2, so the two never meet and each belongs to its own point.
        std::sort(spots.begin(), spots.end(), [](auto& l, auto& r) { return l.x < r.x; });
        const int dx0 = static_cast<int>(spots[0].x), dx1 = static_cast<int>(spots[1].x) - 4;
        for (int dx : {dx0, dx1}) {
            ASSERT_GE(dx, -3);
            ASSERT_LE(dx, 2);
            ++seenDx[static_cast<size_t>(dx + 3)];
        }
        // Both points lie at z 0, so z is the offset itself and must be a whole number in the same
        // range.
        for (auto& s : spots) ASSERT_TRUE(s.z >= -3 && s.z <= 2 && s.z == std::floor(s.z));
    }
    // 200 rounds of two fighters give 400 draws over six offsets, enough for each offset to turn
    // up, both ends included.
    for (int count : seenDx) EXPECT_GT(count, 0);

    engine::LogCapture log;
    // Asking for more places than there are points gives one place per point and a log line, so a
    // caller must not assume that the list is as long as it asked for.
    EXPECT_EQ(b->GetPlayerSpawnZoneList(3).size(), 2u);
    EXPECT_TRUE(log.Contains("3 fighters asked for, 2 spawn points"));
}

TEST_F(StageInfoTest, FightersEnteringWithinTwoSecondsNeverShareASpawnPoint) {
    StageInfo* a = LoadA();
    std::vector<float> xs;
    // All four calls fall in the same frame. Each reserves the point it returns, so the next call
    // has to choose among the rest.
    for (int i = 0; i < 4; ++i) xs.push_back(a->GetPlayerSpawnPostion().x);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{-10, 0, 10, 20}));
    // Every point reserved: the world origin.
    EXPECT_TRUE(Near(a->GetPlayerSpawnPostion(), {0, 0, 0}));
    // 1.9 s and then 2.1 s in total lie on either side of the two-second reservation: all four are
    // still held at the first check and gone at the second.
    StepSeconds(1.9f);
    EXPECT_EQ(a->playerSpawnList.size(), 4u);
    StepSeconds(0.2f);
    EXPECT_TRUE(a->playerSpawnList.empty());
}

TEST_F(StageInfoTest, AFighterBlocksOnlyTheFirstSpawnPointItStandsOn) {
    StageInfo* b = stages->LoadStage(2);  // width 3, points at x 0 and 4
    MakeFighter(1, {2, 0, 0});            // within 3 of both
    for (int i = 0; i < 10; ++i) {
        // The fighter at x 2 is 2 away from both points but takes only the first, at x 0, so x 4
        // is the one left. Ten rounds guard against a random choice that happens to be right once.
        EXPECT_TRUE(Near(b->GetPlayerSpawnPostion(), {4, 0, 0}));
        // Waits out the reservation made by the call above; otherwise the next round would find x
        // 4 still held and get the origin.
        StepSeconds(2.1f);
    }
    // Two fighters block both points.
    MakeFighter(2, {3, 0, 0});
    EXPECT_TRUE(Near(b->GetPlayerSpawnPostion(), {0, 0, 0}));
    // The fallback and the arena's first point are both at (0, 0, 0), so the position alone cannot
    // tell them apart. The empty list shows that no point was handed out.
    EXPECT_TRUE(b->playerSpawnList.empty());

    // With width 0 nobody blocks.
    StageInfo* a = LoadA();
    // Takes the two earlier fighters out of the match, leaving only the one placed exactly on the
    // point at x 10.
    match.live.clear();
    MakeFighter(3, {10, 0, 0});
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) xs.push_back(a->GetPlayerSpawnPostion().x);
    // Four calls use up all four points, so 10 would be missing here if the fighter standing on it
    // blocked it.
    EXPECT_NE(std::find(xs.begin(), xs.end(), 10.0f), xs.end());
}

TEST_F(StageInfoTest, TheBattleAreaAppearsAtItsStartTimeAndShrinksAtItsRateToItsMinimum) {
    StageInfo* a = LoadA();
    a->battleAreaStartTime = 5;
    a->startBattleAreaSize = 30;
    a->battleAreaSpeed = 3;
    a->finishBattleAreaSize = 5;
    engine::Node* ring = a->battleArea.get();
    a->StartPlay();
    EXPECT_FALSE(ring->activeSelf());
    // Until the area appears every place counts as inside, even one 500 units out.
    EXPECT_TRUE(a->CheckBattleAreaIn({500, 0, 0}, 0));

    StepSeconds(4.95f);
    EXPECT_FALSE(ring->activeSelf());
    EXPECT_TRUE(a->CheckBattleAreaIn({500, 0, 0}, 0));
    // 4.95 s at 60 frames a second is 297 frames, so the count goes on from there. The area is due
    // at 5 s, frame 300; one frame either way allows for rounding in the summed time, and the
    // limit of 400 ends the loop if the ring never shows.
    int frames = 297;
    while (!ring->activeSelf() && frames < 400) Step(1), ++frames;
    EXPECT_NEAR(frames, 300, 1);
    EXPECT_FLOAT_EQ(a->battleAreaScale, 30);  // shown at full size, shrinking from the next frame
    Step(1);
    // One frame at 3 units a second takes off 0.05, leaving 29.95. The two checks below therefore
    // fall on either side of the edge, one along x and one along z.
    EXPECT_NEAR(a->battleAreaScale, 30 - 3.0f / 60, 1e-4f);
    EXPECT_FALSE(a->CheckBattleAreaIn({31, 0, 0}, 0));
    EXPECT_TRUE(a->CheckBattleAreaIn({0, 0, 29}, 0));

    const float before = a->battleAreaScale;
    StepSeconds(1);
    EXPECT_NEAR(a->battleAreaScale, before - 3, 1e-3f);
    EXPECT_NEAR(ring->localScale().x, a->battleAreaScale, 1e-4f);
    EXPECT_NEAR(ring->localScale().z, a->battleAreaScale, 1e-4f);
    EXPECT_FLOAT_EQ(ring->localScale().y, 0.5f);

    // Paused match time holds the area where it is.
    a->SetPause(true);
    const float paused = a->battleAreaScale;
    StepSeconds(1);
    EXPECT_FLOAT_EQ(a->battleAreaScale, paused);
    a->SetPause(false);
    // About 22 units are left to lose, a little over 7 s at this rate. 20 s would take off 60, so
    // the size must stop at its minimum.
    StepSeconds(20);
    EXPECT_FLOAT_EQ(a->battleAreaScale, 5);
    EXPECT_FLOAT_EQ(ring->localScale().x, 5);
}

TEST_F(StageInfoTest, TheInsideTestMeasuresHorizontallyWithAMargin) {
    StageInfo* a = LoadA();
    a->battleArea->SetPosition({2, 0, 3});
    // Set by hand in place of StartPlay and the wait; while it is false the inside test would
    // answer true for any place.
    a->startBattleAreaScale = true;
    a->battleAreaScale = 10;
    EXPECT_TRUE(Near(a->GetBattleAreaCenterPos(), {2, 0, 3}));
    struct Case {
        engine::Vec3 at;
        float margin;
        bool inside;
    };
    // The scale is the radius, here 10 around (2, 3), and the margin is added to the distance: 8 +
    // 2 is exactly on the edge and still inside, 8.5 + 2 is outside. The third case is 10 away
    // with its height of 50 ignored, the fourth 10.01 away, and the last 7 - 1 = 6.
    for (Case c : {Case{{10, 0, 3}, 2, true}, Case{{10.5f, 0, 3}, 2, false}, Case{{12, 50, 3}, 0, true},
                   Case{{2, 0, 13.01f}, 0, false}, Case{{-5, 0, 3}, -1, true}}) {
        EXPECT_EQ(a->CheckBattleAreaIn(c.at, c.margin), c.inside)
            << c.at.x << " " << c.at.z << " " << c.margin;
    }
}

TEST_F(StageInfoTest, GemPointsFillAtStartAndRefillAtTheFirstCheckAfterTheirRespawnTime) {
    StageInfo* a = LoadA();
    a->StartPlay();
    ASSERT_EQ(a->dropItemList.size(), 3u);
    for (auto& point : a->spawnzoneGemList) {
        ASSERT_TRUE(point.gem);
        EXPECT_TRUE(Near(point.gem->position(), point.position->position()));
        EXPECT_NE(point.gem->GetComponent<DropItem>(), nullptr);
    }

    // Taken 2.5 s in: the checks run every 3 s, so the first one past 12.5 s is at 15 s. The
    // game is paused meanwhile, which must not hold the gem back.
    StepSeconds(2.5f);
    // Fetched first, because RemoveDropItem empties the point's gem. The node lives on in the
    // pool, so the pointer can still be compared after the refill.
    DropItem* taken = a->spawnzoneGemList[1].gem->GetComponent<DropItem>();
    a->RemoveDropItem(*taken);
    SceneObjectPool::GetOrCreate()->ReturnItem(&taken->node());
    EXPECT_EQ(a->dropItemList.size(), 2u);
    EXPECT_FALSE(a->spawnzoneGemList[1].gem);
    engine::Time::SetTimeScale(0);
    // 2.5 + 12.4 = 14.9 s, just short of the check at 15 s. The check at 12 s found the point
    // empty for only 9.5 of its 10 seconds.
    StepSeconds(12.4f);
    EXPECT_FALSE(a->spawnzoneGemList[1].gem);
    StepSeconds(0.2f);
    // Put back before the ASSERT, which would otherwise leave the test with time stopped.
    engine::Time::SetTimeScale(1);
    ASSERT_TRUE(a->spawnzoneGemList[1].gem);
    EXPECT_EQ(a->dropItemList.size(), 3u);
    // The pool's gem came back, at its point, waiting its second again.
    EXPECT_EQ(a->spawnzoneGemList[1].gem.get(), &taken->node());
    EXPECT_TRUE(Near(taken->node().position(), {5, 0, 20}));
    EXPECT_FALSE(taken->IsActive());
    // The other points kept their gems.
    EXPECT_TRUE(a->spawnzoneGemList[0].gem && a->spawnzoneGemList[2].gem);
}

TEST_F(StageInfoTest, NearestGemIsTheClosestWithinTheDistance) {
    StageInfo* a = LoadA();  // gems at (0, 20), (5, 20), (10, 20)
    a->StartPlay();
    // The gems are 6, 1 and 4 away, so the middle one is nearest.
    DropItem* g = a->GetNearestGem({6, 0, 20}, 100);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(Near(g->node().position(), {5, 0, 20}));
    EXPECT_EQ(a->GetNearestGem({6, 0, 20}, 1), nullptr);  // 1 away, not below 1
    EXPECT_NE(a->GetNearestGem({6, 0, 20}, 1.01f), nullptr);
    // The gems are about 1980 away, well within the distance asked for, yet the fixed limit of
    // 1000 still rules them out.
    EXPECT_EQ(a->GetNearestGem({0, 0, 2000}, 1e6f), nullptr);  // never beyond 1000
}

TEST_F(StageInfoTest, ClearingTakesTheGemsBackToThePoolAndStopsTheRefill) {
    StageInfo* a = LoadA();
    a->StartPlay();
    // This gem leaves the stage's list but is not returned to the pool, so clearing hands back
    // only the other two.
    a->RemoveDropItem(*a->spawnzoneGemList[0].gem->GetComponent<DropItem>());
    a->ClearStage();
    EXPECT_TRUE(a->dropItemList.empty());
    EXPECT_EQ(SceneObjectPool::GetOrCreate()->IdleCount("TestGem"), 2u);
    // Longer than the 10 s respawn time plus a 3 s check interval, so a refill that was still
    // running would have shown by now.
    StepSeconds(16);
    for (auto& point : a->spawnzoneGemList) EXPECT_FALSE(point.gem);
}

}  // namespace

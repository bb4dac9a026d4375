/*
 * Checks how the play camera follows a fighter: it aims at the fighter's x and at z plus
 * DistanceZ, holds that target inside the boundary and keeps its own height. Each test sets the
 * smoothing and the fighter to follow, moves the fighter, then steps the world at 60 frames a
 * second and reads the camera's position. With no smoothing the camera lands on the target within
 * one frame; otherwise it glides there over several.
 */
#include "game/input/PlayCameraController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/FreshGame.h"

namespace {

class PlayCameraControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Node* n = engine::Node::Create("PlayCamera");
        // The node stays inactive until its position and fields are set, so the controller wakes
        // with its final place, which it keeps as initPos.
        n->SetActive(false);
        n->SetPosition({0, 12, -8});
        n->AddComponent<engine::Camera>();
        cam = n->AddComponent<PlayCameraController>();
        // In order: lowest x, highest x, lowest z, highest z.
        cam->boundary = {-10, 10, -20, 5};
        cam->DistanceZ = -8;
        n->SetActive(true);
        fighter = engine::Node::Create("Fighter");
    }
    FreshGame fresh;
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::World::Get().Step(1.0f / 60);
    }
    engine::Vec3 Pos() const { return cam->node().position(); }

    PlayCameraController* cam = nullptr;
    engine::Node* fighter = nullptr;
};

TEST_F(PlayCameraControllerTest, CreationKeepsThePlaceAndTheCamera) {
    EXPECT_EQ(cam->initPos, engine::Vec3(0, 12, -8));
    EXPECT_EQ(cam->GetCamera(), cam->node().GetComponent<engine::Camera>());
    EXPECT_EQ(PlayCameraController::instance(), cam);
    Step(10);  // nobody to follow: it stays
    EXPECT_EQ(Pos(), engine::Vec3(0, 12, -8));
}

TEST_F(PlayCameraControllerTest, ZeroSmoothTimeSnapsOntoTheClampedTargetEveryFrame) {
    struct Case {
        engine::Vec3 fighter;
        engine::Vec3 camera;
    };
    // The offset is added before clamping: z = 2 becomes -6 and is inside, z = -30 becomes -38 and
    // stops at -20, z = 30 becomes 22 and stops at 5.
    const Case cases[] = {
        {{3, 0, 4}, {3, 12, -4}},         // inside: fighter's x, z + DistanceZ, own height
        {{25, 0, 2}, {10, 12, -6}},       // beyond the right edge
        {{-40, 3, -30}, {-10, 12, -20}},  // beyond the left and near edges; the fighter's y is ignored
        {{0, 0, 30}, {0, 12, 5}},         // beyond the far edge
    };
    cam->SetCharacter(fighter);
    for (const Case& c : cases) {
        fighter->SetPosition(c.fighter);
        Step();
        EXPECT_EQ(Pos(), c.camera) << c.fighter.x << "," << c.fighter.z;
    }
}

TEST_F(PlayCameraControllerTest, AFighterWalkingPastTheRightEdgeLeavesTheCameraOnIt) {
    cam->SmoothTime = 0.3f;
    cam->Player = fighter;
    fighter->SetPosition({8, 0, 0});
    Step(120);
    // The fighter walks 30 units, from x = 8 to 38, and the camera must not pass 10 even for a
    // frame.
    for (int i = 0; i < 150; ++i) {
        fighter->Translate({0.2f, 0, 0});
        Step();
        EXPECT_LE(Pos().x, 10.0f);
    }
    EXPECT_NEAR(Pos().x, 10.0f, 1e-3);
    // The leftover speed must die out as well, since it carries over into the next frame's
    // smoothing.
    EXPECT_NEAR(cam->xVelocity, 0.0f, 1e-2);
}

TEST_F(PlayCameraControllerTest, AFarRespawnGlidesWithoutJumpOrOvershoot) {
    cam->SmoothTime = 0.25f;
    cam->SetCharacter(fighter);
    fighter->SetPosition({-9, 0, 0});
    // Four seconds, sixteen smoothing times, so the camera is at rest before the jump.
    Step(240);
    ASSERT_NEAR(Pos().x, -9.0f, 1e-3);
    fighter->SetPosition({9, 0, 20});  // z + DistanceZ clamps to 5
    float lastX = Pos().x, lastZ = Pos().z, biggestStep = 0;
    for (int i = 0; i < 180; ++i) {
        Step();
        EXPECT_GE(Pos().x, lastX);
        EXPECT_LE(Pos().x, 9.0f);
        EXPECT_LE(Pos().z, 5.0f);
        biggestStep = std::max(biggestStep, Pos().x - lastX);
        lastX = Pos().x;
        lastZ = Pos().z;
    }
    // The whole way is 18 units, from -9 to 9, so no single frame may cover more than 4.5.
    EXPECT_LT(biggestStep, 18.0f / 4);  // never the whole way in one frame
    EXPECT_NEAR(lastX, 9.0f, 1e-2);
    EXPECT_NEAR(lastZ, 5.0f, 1e-2);
    EXPECT_FLOAT_EQ(Pos().y, 12.0f);
    // Critically damped: after one smoothing time it has covered most, but not all, of the way.
    fighter->SetPosition({-9, 0, 0});
    // 15 frames are 0.25 s, exactly one SmoothTime. The share covered is 0 at x = 9 and 1 at x =
    // -9, so the limits below put the camera between x = 0 and x = -7.2.
    Step(15);
    float covered = (9.0f - Pos().x) / 18.0f;
    EXPECT_GT(covered, 0.5f);
    EXPECT_LT(covered, 0.9f);
}

TEST_F(PlayCameraControllerTest, AMisorderedBoundaryLetsTheUpperBoundWin) {
    // The result has to be defined even here, which std::clamp does not promise when its bounds
    // are swapped. For x = 0, raising to 6 and then capping at -6 gives -6.
    cam->boundary = {6, -6, 4, -4};  // lower above upper on both axes
    cam->DistanceZ = 0;
    cam->SetCharacter(fighter);
    for (engine::Vec3 p : {engine::Vec3(0, 0, 0), engine::Vec3(20, 0, 20), engine::Vec3(-20, 0, -20)}) {
        fighter->SetPosition(p);
        Step();
        EXPECT_EQ(Pos(), engine::Vec3(-6, 12, -4));
    }
}

TEST_F(PlayCameraControllerTest, PausedTimeFreezesTheFollowAndResetReturnsHome) {
    cam->SmoothTime = 0.2f;
    cam->SetCharacter(fighter);
    fighter->SetPosition({5, 0, 0});
    // The target is already 5 units away, so only the stopped clock holds the camera still.
    engine::Time::SetTimeScale(0);
    Step(30);
    EXPECT_EQ(Pos(), engine::Vec3(0, 12, -8));
    engine::Time::SetTimeScale(1);
    Step(30);
    EXPECT_GT(Pos().x, 4.0f);
    // Takes effect at once, with no frame in between, although the fighter is still being
    // followed.
    cam->ResetPosition();
    EXPECT_EQ(Pos(), engine::Vec3(0, 12, -8));
}

}  // namespace

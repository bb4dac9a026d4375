/*
 * Drives the match controls with simulated fingers and checks what reaches the recording fighter.
 * A press and drag moves a stick's knob at once, but walking and aiming are passed on by the
 * controller's per-frame step, so tests run frames before reading them. Throws come straight from
 * the release, or from the touch itself in touch mode. Most tests begin with StartMatch(), which
 * enables the controls, picks pad mode and hands over the fighter.
 */
#include "game/input/PlayController.h"

#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/profile/UserDataManager.h"

namespace controls_test {
namespace {

constexpr float kEps = 1e-4f;
// Where the fixture puts the stick centres, in canvas units from the middle of the screen. They
// must match it, or the presses miss the sticks.
const Vec2 kLeft{-440, -160};
const Vec2 kRight{440, -160};

void ExpectNear(const Vec3& got, const Vec3& want, float eps = kEps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

class PlayControllerTest : public ControlsFixture {};

TEST_F(PlayControllerTest, StickCreationSizesTheTravelAndTheFirstUpdateHidesTheSticks) {
    // The fixture has already run one frame, and with no fighter set that leaves both sticks
    // hidden.
    EXPECT_FALSE(left->node().activeSelf());
    EXPECT_FALSE(right->node().activeSelf());
    StartMatch();
    EXPECT_TRUE(left->node().activeSelf());
    EXPECT_TRUE(right->node().activeSelf());
    Frames(1);                                      // the sticks measure themselves when first updated
    EXPECT_EQ(left->controllerSize, Vec2(80, 80));  // 80 % of the base's half-size
    EXPECT_EQ(left->InitPos, Vec2(kLeft));
    EXPECT_TRUE(controls->IsJoystickGuideEnable());
    // Taking the fighter away hides the sticks and the guide at once, without waiting for a frame.
    controls->SetCharacter(nullptr);
    EXPECT_FALSE(left->node().activeSelf());
    EXPECT_FALSE(right->node().activeSelf());
    EXPECT_FALSE(controls->IsJoystickGuideEnable());
}

TEST_F(PlayControllerTest, ShortLeftReadingsStandAndLongerOnesWalkAtTheirFraction) {
    StartMatch();
    struct Case {
        float push;
        bool walks;
    };
    // The walking threshold lies between 0.04 and 0.06 of the full travel. Above it the reading is
    // passed on as it is, so 0.06 walks at 0.06 and is not stretched from zero.
    for (Case c : {Case{0.04f, false}, Case{0.06f, true}, Case{0.5f, true}}) {
        // Cleared for each case, so a walk from the last push cannot pass for one from this push.
        fighter->moves.clear();
        fighter->stands = 0;
        Press(kLeft);  // the base jumps under the finger
        MoveTo(kLeft + Vec2(c.push * 80, 0));
        // The stick reports even the short push; it is the controller that turns it into standing.
        EXPECT_NEAR(left->PointPosition.x, c.push, kEps);
        Frames(2);
        if (c.walks) {
            ASSERT_FALSE(fighter->moves.empty()) << c.push;
            ExpectNear(fighter->moves.back(), {c.push, 0, 0});
        } else {
            EXPECT_TRUE(fighter->moves.empty()) << c.push;
            EXPECT_GT(fighter->stands, 0);
        }
        Lift(kLeft + Vec2(c.push * 80, 0));
        Frames(1);
    }
}

TEST_F(PlayControllerTest, TheCameraYawTurnsTheMoveStick) {
    StartMatch();
    // The camera still looks straight down but is turned by 90 degrees, so the top of the screen
    // now points along +x.
    camera->node().SetEulerAngles({90, 90, 0});
    Press(kLeft);
    MoveTo(kLeft + Vec2(0, 160));  // straight up, past the rim
    Frames(2);
    ASSERT_FALSE(fighter->moves.empty());
    ExpectNear(fighter->moves.back(), {1, 0, 0});  // forward seen from a camera turned right
}

TEST_F(PlayControllerTest, DraggingPastTheRimKeepsTheKnobOnItAndDragAdjustPullsTheBase) {
    StartMatch();
    for (bool adjust : {false, true}) {
        left->dragAdjust = adjust;
        // Pressing off the centre shows that the base moves to the finger instead of staying at
        // rest.
        const Vec2 press = kLeft + Vec2(20, 10);
        Press(press);
        ExpectNear(BasePos(left), Vec3(press, 0));
        MoveTo(press + Vec2(240, 0));  // three travel radii away
        ExpectNear(KnobPos(left) - BasePos(left), {80, 0, 0});
        EXPECT_NEAR(left->PointPosition.x, 1, kEps);
        // The part of the drag beyond the rim: 240 units less the 80 of travel.
        ExpectNear(left->dragOver, {160, 0, 0});
        // The base is pulled in the frame update, not by the move itself, so up to here both
        // settings look the same.
        Frames(1);
        if (adjust) {
            ExpectNear(BasePos(left), Vec3(press + Vec2(160, 0), 0));
            // The start point moves along with the base, so later drags are measured from the new
            // place.
            ExpectNear(left->startBackgroundPosition, BasePos(left));
        } else {
            ExpectNear(BasePos(left), Vec3(press, 0));
        }
        Lift(press + Vec2(240, 0));
        ExpectNear(BasePos(left), Vec3(kLeft, 0));
        ExpectNear(KnobPos(left), Vec3(kLeft, 0));
        EXPECT_EQ(left->PointPosition, Vec2(0, 0));
    }
}

TEST_F(PlayControllerTest, RightStickReleaseThrowsAtTheNearestFromTheCentreAndAlongTheAimNearTheRim) {
    StartMatch();
    Press(kRight, 3);
    // 2 of 80 units is a push of only 0.025.
    MoveTo(kRight + Vec2(2, 0), 3);
    Lift(kRight + Vec2(2, 0), 3);
    ASSERT_EQ(fighter->attacks.size(), 1u);
    EXPECT_LT(glm::length(fighter->attacks[0]), 0.3f);  // the fighter picks the nearest enemy

    Press(kRight, 3);
    MoveTo(kRight + Vec2(0, -76), 3);
    Frames(2);
    // 76 of 80 units is 0.95, and down on the screen is -z.
    ExpectNear(fighter->aim, {0, 0, -0.95f});
    Lift(kRight + Vec2(0, -76), 3);
    ASSERT_EQ(fighter->attacks.size(), 2u);
    // The throw keeps the length of the push and is not brought up to 1.
    ExpectNear(fighter->attacks[1], {0, 0, -0.95f});
    EXPECT_EQ(right->PointPosition, Vec2(0, 0));
}

TEST_F(PlayControllerTest, EveryFingerKeepsItsOwnStick) {
    StartMatch();
    Press(kLeft, 0);
    Press(kRight, 1);
    MoveTo(kLeft + Vec2(-40, 0), 0);
    MoveTo(kRight + Vec2(0, 80), 1);
    // This point lies inside the move stick's 400x360 area, so it is the held stick that turns the
    // finger away, not a miss.
    Press(kLeft + Vec2(100, 100), 2);  // a third finger on the held move stick is ignored
    MoveTo(kLeft + Vec2(180, 100), 2);
    EXPECT_NEAR(left->PointPosition.x, -0.5f, kEps);
    EXPECT_NEAR(right->PointPosition.y, 1, kEps);
    Frames(2);
    ExpectNear(fighter->moves.back(), {-0.5f, 0, 0});
    ExpectNear(fighter->aim, {0, 0, 1});

    Lift(kLeft + Vec2(180, 100), 2);  // not the stick's finger: no release
    Lift(kRight + Vec2(0, 80), 1);
    ASSERT_EQ(fighter->attacks.size(), 1u);
    ExpectNear(fighter->attacks[0], {0, 0, 1});
    EXPECT_NEAR(left->PointPosition.x, -0.5f, kEps);  // the move finger still holds its stick
    // Lifting the right finger must not have let go of the left stick, so this release is the one
    // that centres it.
    Lift(kLeft + Vec2(-40, 0), 0);
    EXPECT_EQ(left->PointPosition, Vec2(0, 0));
    EXPECT_EQ(fighter->attacks.size(), 1u);  // the move stick never throws in pad mode
}

TEST_F(PlayControllerTest, StopDuringADragResetsAtOnceAndTheNextDragNeedsANewPress) {
    StartMatch();
    Press(kRight, 0);
    MoveTo(kRight + Vec2(60, 0), 0);
    Frames(1);
    // Stop clears the stick and also forgets its finger. Without that, the finger still on the
    // screen would go on steering and would throw when lifted.
    controls->Stop();
    EXPECT_EQ(right->PointPosition, Vec2(0, 0));
    EXPECT_EQ(right->Horizontal, 0);
    ExpectNear(KnobPos(right), Vec3(kRight, 0));
    MoveTo(kRight + Vec2(80, 0), 0);  // the old finger steers nothing
    EXPECT_EQ(right->PointPosition, Vec2(0, 0));
    Lift(kRight + Vec2(80, 0), 0);
    EXPECT_TRUE(fighter->attacks.empty());  // nor throws when lifted
    Press(kRight + Vec2(10, 0), 0);
    MoveTo(kRight + Vec2(50, 0), 0);
    // Measured from the new press: from 10 to 50 is 40 of 80 units.
    EXPECT_NEAR(right->PointPosition.x, 0.5f, kEps);
}

TEST_F(PlayControllerTest, BeforeTheFirstResultTheHintsShowWhileTheSticksAreIdle) {
    UserDataManager* user = UserDataManager::GetOrCreate();
    // The hints depend on this count, so the test is only worth running when it starts at zero.
    ASSERT_EQ(user->GetBattleCount(), 0);
    StartMatch();
    EXPECT_TRUE(area->leftGuide->activeSelf());
    EXPECT_TRUE(area->rightGuide->activeSelf());
    Press(kLeft);
    MoveTo(kLeft + Vec2(40, 0));
    Frames(2);
    // Each hint follows its own stick: holding the left one hides the left hint and leaves the
    // right one up.
    EXPECT_FALSE(area->leftGuide->activeSelf());
    EXPECT_TRUE(area->rightGuide->activeSelf());
    Lift(kLeft + Vec2(40, 0));
    Frames(2);
    EXPECT_TRUE(area->leftGuide->activeSelf());
}

TEST_F(PlayControllerTest, TouchModeThrowsAtTheTouchedFloorAndDisablesTheSticks) {
    engine::Layers::Define(10, "Floor");
    engine::Physics::Install();
    engine::Node* floor = engine::Node::Create("Floor");
    floor->SetLayer(10);
    // The box is 1 unit thick, so its top lies at y = 0, and it reaches 5 units from the origin
    // along x and z.
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {10, 1, 10};
    StartMatch();
    controls->OnSelectTouchMode();
    // The move stick stays visible and only stops taking input, while the aim stick is hidden
    // altogether.
    EXPECT_TRUE(left->node().activeSelf());
    EXPECT_FALSE(left->useJoypad);
    EXPECT_FALSE(right->node().activeSelf());
    Press(kLeft);  // the disabled stick ignores the finger
    MoveTo(kLeft + Vec2(60, 0));
    EXPECT_EQ(left->PointPosition, Vec2(0, 0));
    Lift(kLeft + Vec2(60, 0));

    Press({0, 0}, 1);  // the screen centre looks straight down at the floor's top
    EXPECT_TRUE(controls->onClick);
    // In touch mode the press itself throws; the release only reports the stop.
    ASSERT_EQ(fighter->attacks.size(), 1u);
    ExpectNear(fighter->attacks[0], {0, 0, 0}, 1e-3f);
    Lift({0, 0}, 1);
    EXPECT_FALSE(controls->onClick);
    EXPECT_EQ(fighter->attackStops, 1);

    Press({600, 300}, 1);  // beyond the floor: only the held flag
    EXPECT_TRUE(controls->onClick);
    EXPECT_EQ(fighter->attacks.size(), 1u);
    Lift({600, 300}, 1);

    Frames(3);  // the per-frame step belongs to pad mode
    // No frame ran between StartMatch and the switch to touch mode. One in pad mode would already
    // have counted a stand.
    EXPECT_TRUE(fighter->moves.empty());
    EXPECT_EQ(fighter->stands, 0);

    controls->OnSelectPadMode();  // back in pad mode a free-area finger does nothing
    Press({0, 0}, 1);
    Lift({0, 0}, 1);
    EXPECT_EQ(fighter->attacks.size(), 1u);
}

TEST_F(PlayControllerTest, WithoutAFighterNothingIsCommanded) {
    // The same steps as StartMatch but without a fighter, so each command has nobody to go to and
    // must be dropped quietly.
    controls->SetEnable(true);
    controls->OnSelectPadMode();
    Press(kRight);
    MoveTo(kRight + Vec2(80, 0));
    Frames(2);
    Lift(kRight + Vec2(80, 0));
    controls->OnAttack();
    EXPECT_TRUE(fighter->attacks.empty());
    EXPECT_EQ(fighter->stands, 0);
    EXPECT_EQ(fighter->aim, Vec3(0));
}

TEST_F(PlayControllerTest, EnableSwitchesTheAreaAndTheGaugeTakesTheReload) {
    StartMatch();
    // Switches the whole area node, which takes the sticks, hints and gauge under it along.
    controls->SetEnable(false);
    EXPECT_FALSE(area->node().activeSelf());
    controls->SetEnable(true);
    EXPECT_TRUE(area->node().activeSelf());
    controls->RightPadState(0.25f);
    EXPECT_FLOAT_EQ(area->rightPadState->fillAmount, 0.25f);
}

TEST_F(PlayControllerTest, KnobPointsForTheHudGuides) {
    StartMatch();
    Press(kLeft);
    MoveTo(kLeft + Vec2(40, 0));
    ExpectNear(controls->GetMoveKnobPoint(), {60, 0, 0});  // half push x 80 x 1.5
    Press(kRight, 1);
    MoveTo(kRight + Vec2(0, 20), 1);
    // The push is only 20 of 80 units, yet the point lies the full 80 x 1.5 = 120 away, unlike the
    // move point above, which grows with the push.
    ExpectNear(controls->GetAttackKnobPoint(), {0, 120, 0});  // direction only
}

}  // namespace
}  // namespace controls_test

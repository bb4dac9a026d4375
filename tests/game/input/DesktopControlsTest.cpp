// The keyboard, the mouse and a gamepad drive the same two sticks a finger does.
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "engine/core/Time.h"
#include "engine/input/KeyCode.h"
#include "game/input/CharacterMovement.h"

namespace controls_test {
namespace {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::KeyCode;

constexpr float kEps = 1e-3f;

void ExpectNear(const Vec3& got, const Vec3& want, float eps = kEps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

class DesktopControlsTest : public ControlsFixture {
protected:
    void Mouse(engine::PointerEvent::Type type, Vec2 canvasPoint, int button) {
        Input::InjectMouseMove(Screen(canvasPoint));
        Input::InjectPointer(type, Screen(canvasPoint), Input::kMousePointerId, button);
    }
};

TEST_F(DesktopControlsTest, KeysDriveTheMoveStickUntilAFingerTakesIt) {
    StartMatch();
    struct Case {
        std::vector<KeyCode> keys;
        Vec3 move;
    };
    const float d = 0.70710678f;
    const Case cases[] = {
        {{KeyCode::D}, {1, 0, 0}},
        {{KeyCode::LeftArrow}, {-1, 0, 0}},
        {{KeyCode::W, KeyCode::D}, {d, 0, d}},  // a diagonal is no faster
        {{KeyCode::DownArrow}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        for (KeyCode k : c.keys) Input::InjectKey(k, true);
        Frames(2);
        ASSERT_FALSE(fighter->moves.empty());
        ExpectNear(fighter->moves.back(), c.move);
        EXPECT_TRUE(left->IsDriven());
        for (KeyCode k : c.keys) Input::InjectKey(k, false);
        Frames(2);
        EXPECT_EQ(left->PointPosition, Vec2(0, 0));
    }
    const int stands = fighter->stands;
    Frames(1);
    EXPECT_GT(fighter->stands, stands);  // keys up: the fighter stands

    Input::InjectKey(KeyCode::D, true);
    Frames(2);
    Press({-440, -160});  // a finger wins over the key
    MoveTo({-440, -80});
    Frames(2);
    ExpectNear(fighter->moves.back(), {0, 0, 1});
    EXPECT_TRUE(fighter->attacks.empty());
}

TEST_F(DesktopControlsTest, SwitchingToTouchModeUnderHeldKeysLeavesNothingToRelease) {
    StartMatch();
    Input::InjectKey(KeyCode::D, true);
    Frames(2);
    EXPECT_TRUE(left->IsDriven());
    controls->OnSelectTouchMode();  // the move stick now throws on release: it must hold nothing
    EXPECT_EQ(left->PointPosition, Vec2(0, 0));
    Input::InjectKey(KeyCode::D, false);
    Frames(2);
    EXPECT_TRUE(fighter->attacks.empty());
}

TEST_F(DesktopControlsTest, HoldingTheRightButtonAimsFromTheFighterAndLettingGoThrows) {
    StartMatch();
    // Over the aim stick, which takes no right-button press; the fighter stands at the origin.
    Mouse(engine::PointerEvent::Type::Down, {440, -160}, 1);
    Frames(20);
    EXPECT_EQ(right->IsHeld(), false);
    const Vec3 aim = fighter->aim;
    EXPECT_NEAR(glm::length(aim), 1, kEps);
    EXPECT_GT(aim.x, 0);
    EXPECT_LT(aim.z, 0);  // down and to the right of the screen centre
    Mouse(engine::PointerEvent::Type::Move, {0, 300}, 1);
    Frames(2);
    ExpectNear(fighter->aim, {0, 0, 1});  // the aim follows the pointer
    Mouse(engine::PointerEvent::Type::Up, {0, 300}, 1);
    Frames(1);
    ASSERT_EQ(fighter->attacks.size(), 1u);
    ExpectNear(fighter->attacks[0], {0, 0, 1});
}

TEST_F(DesktopControlsTest, AQuickClickThrowsAtTheNearestEnemy) {
    StartMatch();
    for (int button : {1, 0}) {  // the right button anywhere, the left one on the free area
        fighter->attacks.clear();
        Mouse(engine::PointerEvent::Type::Down, {200, 200}, button);
        Frames(2);
        Mouse(engine::PointerEvent::Type::Up, {200, 200}, button);
        Frames(1);
        ASSERT_EQ(fighter->attacks.size(), 1u) << button;
        EXPECT_LT(glm::length(fighter->attacks[0]), 0.3f) << button;
    }
}

TEST_F(DesktopControlsTest, TheLeftButtonAimsOnTheFreeAreaAndDragsAStickOnIt) {
    StartMatch();
    Mouse(engine::PointerEvent::Type::Down, {300, 150}, 0);
    Frames(30);
    Mouse(engine::PointerEvent::Type::Up, {300, 150}, 0);
    Frames(1);
    ASSERT_EQ(fighter->attacks.size(), 1u);
    EXPECT_NEAR(glm::length(fighter->attacks[0]), 1, kEps);
    EXPECT_GT(fighter->attacks[0].x, 0);
    EXPECT_GT(fighter->attacks[0].z, 0);

    // On the move stick the mouse is a finger.
    Mouse(engine::PointerEvent::Type::Down, {-440, -160}, 0);
    Frames(1);
    Mouse(engine::PointerEvent::Type::Move, {-400, -160}, 0);
    Frames(2);
    EXPECT_TRUE(left->IsHeld());
    ExpectNear(fighter->moves.back(), {0.5f, 0, 0});
    Mouse(engine::PointerEvent::Type::Up, {-400, -160}, 0);
    Frames(1);
    EXPECT_EQ(fighter->attacks.size(), 1u);
}

TEST_F(DesktopControlsTest, GamepadSticksSteerAndAimAndLettingTheAimStickGoThrows) {
    StartMatch();
    Input::InjectGamepadConnected(0, true);
    Input::InjectGamepadAxis(GamepadAxis::LeftX, -0.6f);
    Input::InjectGamepadAxis(GamepadAxis::RightY, 0.9f);
    Frames(2);
    ExpectNear(fighter->moves.back(), {-0.6f, 0, 0});
    ExpectNear(fighter->aim, {0, 0, 0.9f});
    // The stick springs back through a short reading: the throw keeps the clear aim.
    Input::InjectGamepadAxis(GamepadAxis::RightY, 0.25f);
    Frames(1);
    Input::InjectGamepadAxis(GamepadAxis::RightY, 0);
    Frames(2);
    ASSERT_EQ(fighter->attacks.size(), 1u);
    ExpectNear(fighter->attacks[0], {0, 0, 0.9f});

    // A shoulder button throws the aim at once; the stick's return then throws nothing more.
    Input::InjectGamepadAxis(GamepadAxis::RightX, 1);
    Frames(2);
    Input::InjectGamepadButton(GamepadButton::RightShoulder, true);
    Frames(1);
    ASSERT_EQ(fighter->attacks.size(), 2u);
    ExpectNear(fighter->attacks[1], {1, 0, 0});
    Input::InjectGamepadButton(GamepadButton::RightShoulder, false);
    Input::InjectGamepadAxis(GamepadAxis::RightX, 0);
    Frames(2);
    EXPECT_EQ(fighter->attacks.size(), 2u);

    // With the aim stick at rest a trigger throws at the nearest enemy.
    Input::InjectGamepadAxis(GamepadAxis::RightTrigger, 1);
    Frames(1);
    ASSERT_EQ(fighter->attacks.size(), 3u);
    EXPECT_EQ(fighter->attacks[2], Vec3(0));
    Frames(3);  // held: one throw per pull
    EXPECT_EQ(fighter->attacks.size(), 3u);
}

TEST_F(DesktopControlsTest, CharacterMovementWalksOnTheKeysAndTurnsTowardTheAimStick) {
    engine::Node* n = engine::Node::Create("Walker");
    n->SetActive(false);
    auto* mover = n->AddComponent<CharacterMovement>();
    mover->m_inpul_Right = right;
    n->SetActive(true);
    Input::InjectKey(KeyCode::D, true);
    Frames(61);  // the first frame reads the key
    EXPECT_NEAR(n->position().x, 5, 0.1f);
    Input::InjectKey(KeyCode::D, false);

    StartMatch();
    Press({440, -160}, 1);
    MoveTo({520, -80}, 1);  // up and to the right: heading 45
    Frames(120);
    EXPECT_NEAR(mover->rotAngle, 45, kEps);
    EXPECT_NEAR(n->eulerAngles().y, 45, 0.5f);
}

}  // namespace
}  // namespace controls_test

/*
 * Injects key, text, pointer and gamepad events, steps the World and checks what Input then
 * reports. An injected event stays invisible until a later frame, where it becomes held state plus
 * down and up edges that last one frame. Input is static and shared by all tests, so the fixture
 * resets it on both sides, and the World is reset because its steps are what count as frames. The
 * key name test at the end needs neither.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        Input::Reset();
    }
    void TearDown() override { Input::Reset(); }
    // One simulated frame of 1/60 s. The smoothed axes depend on this length as well as on the
    // number of frames.
    void Frame() { World::Get().Step(1.0f / 60.0f); }
};

// The down and up edges last a single frame, while GetKey stays true from the press until the
// release.
TEST_F(InputTest, KeyDownAndUpLastExactlyOneFrame) {
    Input::InjectKey(KeyCode::Escape, true);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "events belong to the next frame";
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_TRUE(Input::anyKeyDown());
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::InjectKey(KeyCode::Escape, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
}

// Looking only at the final state would miss this tap, since the key is up again by the time the
// frame begins. Both edges are therefore kept although GetKey reads false.
TEST_F(InputTest, TapWithinOneFrameReadsAsDownAndUp) {
    Input::InjectKey(KeyCode::Space, true);
    Input::InjectKey(KeyCode::Space, false);
    Input::InjectKey(KeyCode::Space, false);  // a stray second release changes nothing
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(InputTest, EventsAreSeenEvenWhenNothingAskedForAFrame) {
    Input::InjectKey(KeyCode::A, true);
    // The press is not used up by a frame in which no one reads input. It shows as new in the
    // first frame that asks, and is gone in the one after.
    Frame();
    Frame();  // nobody queried during the first frame
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
}

TEST_F(InputTest, TextTypedBetweenFramesIsTheNextFramesInputString) {
    // A composition is text still being assembled by an input method: here a single consonant
    // grows into a full syllable. It is reported apart from inputString until it is committed.
    Input::InjectComposition("ㅎ");
    Frame();
    EXPECT_EQ(Input::compositionString(), "ㅎ");
    Input::InjectComposition("한");
    Frame();
    Frame();
    EXPECT_EQ(Input::compositionString(), "한") << "a composition stays until it changes or commits";
    EXPECT_EQ(Input::inputString(), "");
    // Committed text ends the composition. Pieces arriving before the same frame are joined in
    // order, giving "한b", and last for that frame only.
    Input::InjectText("한");
    Input::InjectText("b");
    Frame();
    EXPECT_EQ(Input::inputString(), "한b");
    EXPECT_EQ(Input::compositionString(), "");
    Frame();
    EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, MouseAndEveryFingerAreSeparatePointers) {
    using T = PointerEvent::Type;
    // With no id given, the event belongs to the mouse and its first button. Fingers pass their
    // own ids, starting from 0.
    Input::InjectPointer(T::Down, {100, 200});
    Input::InjectPointer(T::Down, {10, 20}, 0);
    Input::InjectPointer(T::Down, {30, 40}, 1);
    Input::InjectPointer(T::Move, {15, 25}, 0);
    Frame();
    const auto& events = Input::pointerEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].pointerId, Input::kMousePointerId);
    EXPECT_EQ(events[1].pointerId, 0);
    EXPECT_EQ(events[2].pointerId, 1);
    EXPECT_EQ(events[3].type, T::Move);
    // The finger went from (10, 20) to (15, 25), and the difference is kept per pointer, so the
    // other two do not disturb it.
    EXPECT_EQ(events[3].delta, Vec2(5, 5));
    EXPECT_EQ(Input::pointers().size(), 3u);
    // Three pointers are down but only two are touches: the mouse is not counted.
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 200));

    Input::InjectPointer(T::Up, {15, 25}, 0);
    Frame();
    ASSERT_EQ(Input::pointerEvents().size(), 1u);
    EXPECT_EQ(Input::touchCount(), 1);
    ASSERT_EQ(Input::pointers().size(), 2u);
    // The lifted finger has left the list and finger 1 has moved up behind the mouse. A position
    // in pointers() is therefore not an id.
    EXPECT_EQ(Input::pointers()[1].pointerId, 1);
    EXPECT_EQ(Input::pointers()[1].pressPosition, Vec2(30, 40));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

// A finger must go down before it can move or lift, and cannot go down twice. Of four events only
// the first Down of finger 2 survives.
TEST_F(InputTest, StrayFingerEventsAreDropped) {
    using T = PointerEvent::Type;
    Input::InjectPointer(T::Move, {1, 1}, 3);  // never went down
    Input::InjectPointer(T::Up, {1, 1}, 4);
    Input::InjectPointer(T::Down, {5, 5}, 2);
    Input::InjectPointer(T::Down, {6, 6}, 2);  // already down
    Frame();
    ASSERT_EQ(Input::pointerEvents().size(), 1u);
    EXPECT_EQ(Input::pointerEvents()[0].pointerId, 2);
    EXPECT_EQ(Input::touchCount(), 1);
}

// The buttons share one pointer. Each press and release is still an event of its own, but the
// pointer leaves the list only when the last held button is released.
TEST_F(InputTest, MouseStaysOnePointerWhileAnyButtonIsHeld) {
    using T = PointerEvent::Type;
    Input::InjectPointer(T::Down, {1, 1}, Input::kMousePointerId, 0);
    Input::InjectPointer(T::Down, {1, 1}, Input::kMousePointerId, 1);
    Input::InjectPointer(T::Up, {2, 2}, Input::kMousePointerId, 0);
    Frame();
    EXPECT_EQ(Input::pointerEvents().size(), 3u);
    EXPECT_EQ(Input::pointers().size(), 1u);
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Input::InjectPointer(T::Up, {2, 2}, Input::kMousePointerId, 1);
    Frame();
    EXPECT_TRUE(Input::pointers().empty());
}

// leftX and leftY are the raw stick input; horizontal and vertical are the axis values expected
// from it together with the keys.
struct AxisCase {
    const char* name;
    std::vector<KeyCode> keys;
    float leftX, leftY;
    float horizontal, vertical;
};

TEST_F(InputTest, KeysAndLeftStickDriveTheSameAxes) {
    // A key counts as a full 1 or -1, and on each axis the larger deflection wins. In the last
    // case the right arrow beats -0.5 horizontally, while no key is held vertically and the
    // stick's 0.4 stands. Values outside the dead zone pass through unscaled: 0.5 stays 0.5.
    const AxisCase cases[] = {
        {"WASD", {KeyCode::W, KeyCode::D}, 0, 0, 1, 1},
        {"arrows", {KeyCode::DownArrow, KeyCode::LeftArrow}, 0, 0, -1, -1},
        {"opposite keys cancel", {KeyCode::A, KeyCode::D}, 0, 0, 0, 0},
        {"stick", {}, 0.5f, -0.7f, 0.5f, -0.7f},
        {"stick inside dead zone", {}, 0.1f, -0.15f, 0, 0},
        {"key beats a half stick", {KeyCode::RightArrow}, -0.5f, 0.4f, 1, 0.4f},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise W and D from the first case would still be held during the second.
        Input::Reset();
        Input::InjectGamepadConnected(0, true);
        for (KeyCode k : c.keys) Input::InjectKey(k, true);
        Input::InjectGamepadAxis(GamepadAxis::LeftX, c.leftX);
        Input::InjectGamepadAxis(GamepadAxis::LeftY, c.leftY);
        Frame();
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal);
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), c.vertical);
    }
}

TEST_F(InputTest, SmoothedAxisEasesInAndSnapsOnReversal) {
    Input::InjectKey(KeyCode::D, true);
    Frame();
    float first = Input::GetAxis("Horizontal");
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.2f);
    // Thirty more frames are half a second, enough for the axis to arrive at exactly 1 and stay
    // there.
    for (int i = 0; i < 30; ++i) {
        Frame();
        Input::GetAxis("Horizontal");
    }
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    // Both changes land in one frame. Easing down from 1 at the pace seen above would still read
    // positive after a single frame, so a negative value proves the jump to rest.
    Input::InjectKey(KeyCode::D, false);
    Input::InjectKey(KeyCode::A, true);
    Frame();
    float reversed = Input::GetAxis("Horizontal");
    EXPECT_LT(reversed, 0.0f) << "turning round starts from rest, not from full right";
    EXPECT_GT(reversed, -0.2f);
}

TEST_F(InputTest, UnknownAxisReadsZeroAndLogsOnce) {
    LogCapture log;
    EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Jump"), 0.0f);
    // One line for two reads: the smoothed and the raw query share the memory of which names were
    // already reported.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Jump"));
}

TEST_F(InputTest, UnpluggedPadReleasesItsButtons) {
    Input::InjectGamepadConnected(7, true);
    Input::InjectGamepadConnected(8, true);
    Input::InjectGamepadButton(GamepadButton::A, true, 7);
    Input::InjectGamepadAxis(GamepadAxis::RightX, 0.9f, 7);
    Input::InjectGamepadAxis(GamepadAxis::RightX, -0.3f, 8);
    Frame();
    EXPECT_EQ(Input::gamepadCount(), 2);
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::A));
    // Pads are compared by magnitude, so 0.9 beats -0.3 and the sign of the winner is kept.
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("AimHorizontal"), 0.9f) << "the largest deflection of any pad";
    // An unplugged pad sends no button release, so disconnecting it has to produce one. Otherwise
    // A would stay held. Its stick drops out too, which lets the other pad's -0.3 through.
    Input::InjectGamepadConnected(7, false);
    Frame();
    EXPECT_EQ(Input::gamepadCount(), 1);
    EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::A));
    EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::A));
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("AimHorizontal"), -0.3f);
}

TEST(KeyCodeTest, NamesRoundTripAndAliasesResolve) {
    // Visits every number from 1 up to Count, so a key added to the enum needs a name that leads
    // back to it.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
        EXPECT_EQ(KeyCodeFromName(KeyName(static_cast<KeyCode>(k))), static_cast<KeyCode>(k)) << k;
    // Case does not matter, common short forms are accepted, and an unknown name gives None
    // instead of an error.
    const std::pair<const char*, KeyCode> aliases[] = {
        {"escape", KeyCode::Escape}, {"Esc", KeyCode::Escape}, {"enter", KeyCode::Return},
        {"up", KeyCode::UpArrow},    {"7", KeyCode::Alpha7},   {"w", KeyCode::W},
        {"Nonsense", KeyCode::None}, {"", KeyCode::None},
    };
    for (const auto& [name, key] : aliases) EXPECT_EQ(KeyCodeFromName(name), key) << name;
}

}  // namespace
}  // namespace engine

/*
 * Builds SDL events by hand, passes them straight to HandleSdlEvent and, after a frame, checks
 * what Input makes of them. This covers the translation of SDL's key codes, device ids and
 * coordinates into the engine's own. One window serves the whole suite, since its id and its size
 * are needed to place pointer events. World and Input are reset before each test, so held keys and
 * fingers do not carry over.
 */
#include "engine/input/SdlInput.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

// Real SDL events on a window of the dummy video driver: 200 x 100 pixels.
class SdlInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must be set before SDL_Init, which picks the video driver. The dummy driver lets the
        // tests run on a machine without a display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("input", 0, 0, 200, 100, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
    void SetUp() override {
        World::Reset();
        Input::Reset();
    }
    void Frame() { World::Get().Step(1.0f / 60); }
    static Uint32 WindowId() { return SDL_GetWindowID(window); }

    // Only the scancode identifies the key; the layout-dependent symbol stays zero. A translation
    // that read the symbol would find nothing here.
    static SDL_Event Key(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat;
        return e;
    }
    // SDL gives finger positions as fractions of the window, from 0 to 1 with y growing downwards.
    // The default touch id stands for a real touch device, unlike SDL_MOUSE_TOUCHID.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 5) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = WindowId();
        return e;
    }
    static inline SDL_Window* window = nullptr;
};

TEST_F(SdlInputTest, KeysArePhysicalAndRepeatsAreNotPresses) {
    HandleSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
    HandleSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyRepeat(KeyCode::W)) << "a press counts as the first repeat";
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    // Marked as an auto-repeat, so it must set GetKeyRepeat for one frame without making a second
    // down edge.
    HandleSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W, 1));
    HandleSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W)) << "a held key's auto-repeat is not a new press";
    EXPECT_TRUE(Input::GetKeyRepeat(KeyCode::W)) << "but text editing sees it";
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape)) << "the device back key is Escape";
    Frame();
    EXPECT_FALSE(Input::GetKeyRepeat(KeyCode::W));
}

TEST_F(SdlInputTest, MouseIsFlippedToABottomLeftOriginAndTouchCopiesAreIgnored) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.windowID = WindowId();
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 20;
    down.button.y = 10;
    HandleSdlEvent(down);
    SDL_Event fromTouch = down;
    // SDL also reports touches as mouse events under this id. Accepting them would count one
    // finger twice. The right button is used so that a copy slipping through would show up as
    // button 1.
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    fromTouch.button.button = SDL_BUTTON_RIGHT;
    HandleSdlEvent(fromTouch);
    Frame();
    ASSERT_EQ(Input::pointerEvents().size(), 1u);
    EXPECT_EQ(Input::pointerEvents()[0].pointerId, Input::kMousePointerId);
    // SDL counts y from the top, so in a window 100 high, 10 becomes 100 - 10 = 90.
    EXPECT_EQ(Input::pointerEvents()[0].position, Vec2(20, 90));
    EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(SdlInputTest, FingersGetSmallStableIdsThatAreReused) {
    // SDL's finger ids can be any number, so each finger gets the lowest free small id: 9001
    // becomes 0 and 77 becomes 1.
    HandleSdlEvent(Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f));
    HandleSdlEvent(Finger(SDL_FINGERDOWN, 77, 0.75f, 0.5f));
    HandleSdlEvent(Finger(SDL_FINGERMOTION, 9001, 0.5f, 0.5f));
    Frame();
    const auto& events = Input::pointerEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].pointerId, 0);
    // x is 0.25 * 200 = 50 and y is (1 - 0.25) * 100 = 75.
    EXPECT_EQ(events[0].position, Vec2(50, 75));
    EXPECT_EQ(events[1].pointerId, 1);
    EXPECT_EQ(events[2].pointerId, 0);
    // The finger moved to (100, 50), so the flipped y makes its downward move negative.
    EXPECT_EQ(events[2].delta, Vec2(50, -25));
    HandleSdlEvent(Finger(SDL_FINGERUP, 9001, 0.5f, 0.5f));
    HandleSdlEvent(Finger(SDL_FINGERDOWN, 12, 0.1f, 0.1f));
    HandleSdlEvent(Finger(SDL_FINGERDOWN, 13, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));  // the mouse again
    Frame();
    ASSERT_EQ(Input::pointerEvents().size(), 2u);
    EXPECT_EQ(Input::pointerEvents()[1].pointerId, 0) << "the lifted finger's id is free again";
    // The fingers still down are 77 and 12; the one from the mouse's touch id was dropped.
    EXPECT_EQ(Input::touchCount(), 2);
}

TEST_F(SdlInputTest, ControllerStickUpIsPositiveAndLosingFocusReleasesEverything) {
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.which = 3;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // SDL's stick y is negative when pushed up, so the sign is turned round. The negative end
    // reaches one further than the positive, 32768 against 32767, yet must still read as exactly
    // 1.
    axis.caxis.value = -32768;  // pushed away from the player
    HandleSdlEvent(axis);
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.which = 3;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    HandleSdlEvent(button);
    HandleSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
    HandleSdlEvent(Finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f));
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::A));
    EXPECT_EQ(Input::touchCount(), 1);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Shows that order within one pump counts: the loss of focus also releases a key whose press
    // no frame has seen yet.
    HandleSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT));  // pressed in the same pump, just before
    // Releases made while another window has the focus may not reach this one, so everything held
    // is let go at once. The finger ends with a regular Up event, which lets whoever follows
    // pointers finish normally.
    HandleSdlEvent(focus);
    Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::RightArrow));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftArrow));
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftArrow));
    EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::A));
    EXPECT_EQ(Input::touchCount(), 0);
    ASSERT_EQ(Input::pointerEvents().size(), 1u);
    EXPECT_EQ(Input::pointerEvents()[0].type, PointerEvent::Type::Up);
}

}  // namespace
}  // namespace engine

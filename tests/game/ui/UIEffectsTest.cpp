/*
 * Exercises three small UI pieces, each through the input it reacts to: pointer events for the
 * held button, world steps for the spinner and single characters for the nickname filter. The
 * first two tests create their FreshGame before any node and build just the nodes they need.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/Rotate.h"
#include "game/ui/UIButtonEvent.h"
#include "game/ui/UITestScene.h"
#include "tests/support/FreshGame.h"

namespace {
using namespace engine;
using namespace engine::ui;

TEST(UIEffectsTest, ButtonEventIsHeldWhileAFingerIsOnIt) {
    FreshGame fresh;
    Node* canvas = Node::Create("Canvas");
    auto* c = canvas->AddComponent<Canvas>();
    Node* pad = canvas->CreateChild("Pad");
    pad->AddComponent<RectTransform>()->SetSizeDelta({200, 200});
    pad->AddComponent<Image>();
    auto* held = pad->AddComponent<UIButtonEvent>();
    int presses = 0;
    held->OnPress = [&] { ++presses; };
    // The pad is 200 wide around this point, so it ends 100 units to each side and a shift of 500
    // is well clear of it.
    Vec2 centre = c->WorldToScreen(Vec3(0));
    EventSystem::PointerDown(3, centre);
    EXPECT_TRUE(held->Pressed);
    EventSystem::PointerMove(3, centre + Vec2(500, 0));  // slid off
    EXPECT_FALSE(held->Pressed);
    EventSystem::PointerMove(3, centre);  // back on
    EXPECT_TRUE(held->Pressed);
    EventSystem::PointerUp(3, centre);
    EXPECT_FALSE(held->Pressed);
    // Sliding back on sets Pressed again but does not count as a new press.
    EXPECT_EQ(presses, 1);
    // The mouse hovering over it without a button held does not hold it.
    EventSystem::PointerMove(Input::kMousePointerId, centre + Vec2(500, 0));
    // The pointer is moved off first, so that this move really enters the pad.
    EventSystem::PointerMove(Input::kMousePointerId, centre);
    EXPECT_FALSE(held->Pressed);
}

TEST(UIEffectsTest, RotateSpinsAHundredDegreesASecond) {
    FreshGame fresh;
    Node* n = Node::Create("Spinner");
    n->SetEulerAngles({10, 20, 0});
    n->AddComponent<Rotate>();
    // 30 steps of 1/60 s at 100 degrees a second add 50 to the starting 20; the tilt about x must
    // stay at 10.
    for (int i = 0; i < 30; ++i) World::Get().Step(1.0f / 60);  // half a second
    EXPECT_NEAR(n->eulerAngles().y, 20 + 50, 0.1f);
    EXPECT_NEAR(n->eulerAngles().x, 10, 0.01f);
}

TEST(UIEffectsTest, NicknameRuleRefusesPunctuationOnly) {
    // A refused character comes back as the null character, an accepted one unchanged.
    for (char32_t c : std::u32string(U"~!@#$%^&*()=+|\\/:;?\"<>'"))
        EXPECT_EQ(UITestScene::ValidateNickname("", 0, c), U'\0') << static_cast<int>(c);
    for (char32_t c : std::u32string(U"aZ09_-.,[]{}한 "))
        EXPECT_EQ(UITestScene::ValidateNickname("", 0, c), c) << static_cast<int>(c);
}

}  // namespace

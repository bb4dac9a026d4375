// The shipped control widgets bind and steer: the HUD's PlayControls template under a canvas.
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "engine/core/Templates.h"

namespace controls_test {
namespace {

TEST(ControlsContentTest, TheShippedSticksAttachAndSteerTheFighter) {
    FreshGame fresh;
    engine::Screen::SetSize(1280, 720);
    PlayController* controls = engine::Node::Create("GameManager")->AddComponent<PlayController>();
    engine::Node* root = engine::Node::Create("Canvas");
    auto* canvas = root->AddComponent<engine::ui::Canvas>();
    // Creating the template must also fill in the controller's stick and gauge pointers. The
    // asserts below stop the test before an unset one is used.
    ASSERT_NE(engine::Instantiate("PlayControls", root), nullptr);
    ASSERT_NE(controls->m_inpul_left.get(), nullptr);
    ASSERT_NE(controls->m_inpul_Right.get(), nullptr);
    ASSERT_NE(controls->rightPadState.get(), nullptr);
    auto* fighter = engine::Node::Create("Fighter")->AddComponent<FakeFighter>();
    // One frame before the match starts, for the controller's first update, and another after it,
    // because the sticks measure themselves only once they are shown and updated.
    engine::World::Get().Step(1.0f / 60);
    controls->SetEnable(true);
    controls->OnSelectPadMode();
    controls->SetCharacter(fighter);
    engine::World::Get().Step(1.0f / 60);

    MobileInputController* left = controls->m_inpul_left.get();
    // The press point is read from the widget itself, so the template's layout can change without
    // breaking the test.
    const Vec3 base = left->Background->node().position();
    const Vec2 press = canvas->WorldToScreen(base);
    engine::ui::EventSystem::PointerDown(0, press);
    // The drag goes far past the stick's travel, so the push is cut to 1 and the fighter walks
    // straight ahead at z = 1.
    engine::ui::EventSystem::PointerMove(0, press + Vec2(0, 200));
    engine::World::Get().Step(1.0f / 60);
    engine::World::Get().Step(1.0f / 60);
    ASSERT_FALSE(fighter->moves.empty());
    EXPECT_NEAR(fighter->moves.back().z, 1, 1e-3f);
    engine::ui::EventSystem::PointerUp(0, press + Vec2(0, 200));

    // The aim stick throws when let go; the gauge takes the reload.
    const Vec2 aim = canvas->WorldToScreen(controls->m_inpul_Right->Background->node().position());
    engine::ui::EventSystem::PointerDown(1, aim);
    engine::ui::EventSystem::PointerMove(1, aim + Vec2(200, 0));
    engine::ui::EventSystem::PointerUp(1, aim + Vec2(200, 0));
    // No frame has run since the finger was lifted: the throw happens inside the release itself.
    ASSERT_EQ(fighter->attacks.size(), 1u);
    EXPECT_NEAR(fighter->attacks[0].x, 1, 1e-3f);
    controls->RightPadState(0.5f);
    EXPECT_FLOAT_EQ(controls->rightPadState->fillAmount, 0.5f);
}

}  // namespace
}  // namespace controls_test

// The town's labels follow its two characters on screen; the design-time mover picks an item
// under the pointer and drags it on whole units of the ground.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/input/PlayCameraController.h"
#include "game/match/StageItem.h"
#include "game/match/StageManager.h"
#include "game/match/StageTown.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPlay.h"
#include "tests/support/FreshGame.h"

namespace {

class StageToolsTest : public ::testing::Test {
protected:
    // The pointer state is shared by the whole process, so it is cleared both before and after
    // each test. The camera looks down at the origin at an angle, so a point on the ground has its
    // own place on screen and a pointer ray through that place meets the ground.
    void SetUp() override {
        engine::Input::Reset();
        engine::Node* cam = engine::Node::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->SetPosition({0, 20, -10});
        cam->LookAt({0, 0, 0});
        camera = cam->AddComponent<engine::Camera>();
        cam->AddComponent<PlayCameraController>();
    }
    void TearDown() override { engine::Input::Reset(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::World::Get().Step(1.0f / 60);
    }
    // Lets a test give pointer positions as places in the world; the depth is dropped because a
    // pointer has none.
    engine::Vec2 Screen(const engine::Vec3& world) const {
        const engine::Vec3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    FreshGame fresh;
    engine::Camera* camera = nullptr;
};

TEST_F(StageToolsTest, TownLabelsSitThreeUnitsAboveTheHealerAndTheTrainer) {
    engine::Node* ui = engine::Node::Create("UI");
    // The tree stays inactive until UI_Play is set, so the manager never becomes active without
    // its HUD. The town below is put together in the same way.
    ui->SetActive(false);
    auto* manager = ui->AddComponent<UIManager>();
    auto* hud = engine::Node::Create("UI_Play", ui)->AddComponent<UIPlay>();
    manager->UI_Play = hud;
    ui->SetActive(true);

    engine::Node* town = engine::Node::Create("Town");
    town->SetActive(false);
    auto* labels = town->AddComponent<StageTown>();
    labels->healer = engine::Node::Create("Healer", town);
    labels->abilityHelper = engine::Node::Create("Trainer", town);
    labels->healer->SetPosition({-6, 0, 2});
    labels->abilityHelper->SetPosition({6, 0, 2});
    town->SetActive(true);
    Step();
    // The expected place is the healer's own position raised by 3 and then projected, so the
    // label's height is in world units, not pixels.
    const engine::Vec3 healer = camera->WorldToScreenPoint({-6, 3, 2});
    EXPECT_LT(glm::length(hud->townHealerUIPos - healer), 1e-3f);
    EXPECT_LT(glm::length(hud->townAbilityUIPos - camera->WorldToScreenPoint({6, 3, 2})), 1e-3f);

    // The healer walks: the label goes with it on the next frame.
    labels->healer->SetPosition({-2, 0, 5});
    Step();
    EXPECT_LT(glm::length(hud->townHealerUIPos - camera->WorldToScreenPoint({-2, 3, 5})), 1e-3f);
}

TEST_F(StageToolsTest, TheMoverDragsThePickedItemOnWholeUnitsUntilTheButtonIsReleased) {
    engine::Node::Create("StageManager")->AddComponent<StageManager>();
    engine::Node* crate = engine::Node::Create("Crate");
    crate->AddComponent<StageItem>();
    // The collider sits on a child while the StageItem is on the crate, so a hit has to be traced
    // up to the item, and it is the crate that moves.
    engine::Node* box = engine::Node::Create("Box", crate);
    box->SetLocalPosition({0, 0.5f, 0});
    box->AddComponent<engine::BoxCollider>();
    Step();

    // A press on empty ground picks nothing.
    engine::Input::InjectPointer(engine::PointerEvent::Type::Down, Screen({5, 0, 5}));
    // An injected event takes effect in the frame that follows, so each one gets its own Step.
    Step();
    EXPECT_EQ(crate->position(), engine::Vec3(0, 0, 0));
    engine::Input::InjectPointer(engine::PointerEvent::Type::Up, Screen({5, 0, 5}));
    Step();

    engine::Input::InjectPointer(engine::PointerEvent::Type::Down, Screen({0, 1, 0}));
    Step();
    engine::Input::InjectPointer(engine::PointerEvent::Type::Move, Screen({3.7f, 0, -2.2f}));
    Step();
    // Coordinates are rounded down, not to the nearest unit or towards zero: 3.7 becomes 3 and
    // -2.2 becomes -3.
    EXPECT_EQ(crate->position(), engine::Vec3(3, 0, -3));
    engine::Input::InjectPointer(engine::PointerEvent::Type::Up, Screen({3.7f, 0, -2.2f}));
    Step();
    // A drag that was still running would put the crate at (-5, 0, 1) here.
    engine::Input::InjectMouseMove(Screen({-4.5f, 0, 1.5f}));
    Step();
    EXPECT_EQ(crate->position(), engine::Vec3(3, 0, -3));  // released: it stays
}

}  // namespace

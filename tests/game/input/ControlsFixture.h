#pragma once
// The match controls built in code on a 1280x720 canvas: a free control area over the whole
// screen, a move stick at the lower left and an aim stick at the lower right (bases 200 units
// wide, so the knob travels 80), a top-down play camera and a fighter stand-in that records
// what the controls tell it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/input/IControlTarget.h"
#include "game/input/MobileInputController.h"
#include "game/input/PlayCameraController.h"
#include "game/input/PlayControlArea.h"
#include "game/input/PlayController.h"
#include "tests/support/FreshGame.h"

namespace controls_test {

using engine::Vec2;
using engine::Vec3;

class FakeFighter : public engine::Component, public IControlTarget {
public:
    void OnStand() override { ++stands; }
    void OnMove(const Vec3& dir) override { moves.push_back(dir); }
    void OnAim(const Vec3& dir) override { aim = dir; }
    void OnAttack(const Vec3& dir) override { attacks.push_back(dir); }
    void OnAttackStop() override { ++attackStops; }

    int stands = 0;
    std::vector<Vec3> moves;
    Vec3 aim{0, 0, 0};
    std::vector<Vec3> attacks;
    int attackStops = 0;
};

class ControlsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1280, 720);
        engine::Node* manager = engine::Node::Create("GameManager");
        controls = manager->AddComponent<PlayController>();

        engine::Node* camNode = engine::Node::Create("PlayCamera");
        camNode->SetActive(false);
        camNode->SetPosition({0, 20, 0});
        camNode->SetEulerAngles({90, 0, 0});  // straight down: screen right is +x, screen up is +z
        camera = camNode->AddComponent<engine::Camera>();
        camNode->AddComponent<PlayCameraController>();
        camNode->SetActive(true);

        engine::Node* root = engine::Node::Create("Canvas");
        canvas = root->AddComponent<engine::ui::Canvas>();
        engine::Node* areaNode = Widget(root, "Controls", {0, 0}, {1280, 720});
        areaNode->SetActive(false);
        area = areaNode->AddComponent<PlayControlArea>();
        left = Stick(areaNode, "Left", {-440, -160});
        right = Stick(areaNode, "Right", {440, -160});
        area->m_inpul_left = left;
        area->m_inpul_Right = right;
        // Hints and the gauge are drawn over the sticks but take no pointer.
        area->leftGuide = Widget(areaNode, "LeftGuide", {-440, 40}, {80, 40}, false);
        area->rightGuide = Widget(areaNode, "RightGuide", {440, 40}, {80, 40}, false);
        area->rightPadState =
            Widget(areaNode, "PadState", {440, -160}, {60, 60}, false)->GetComponent<engine::ui::Image>();
        areaNode->SetActive(true);

        fighter = engine::Node::Create("Fighter")->AddComponent<FakeFighter>();
        Frames(1);  // the controller's first update
    }

    static engine::Node* Widget(engine::Node* parent, const std::string& name, Vec2 pos, Vec2 size,
                                bool takesPointers = true) {
        engine::Node* n = parent->CreateChild(name);
        auto* rt = n->AddComponent<engine::ui::RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        n->AddComponent<engine::ui::Image>()->raycastTarget = takesPointers;
        return n;
    }
    // A stick area of 400x360 centred at POS, its base and knob resting there.
    MobileInputController* Stick(engine::Node* parent, const std::string& name, Vec2 pos) {
        engine::Node* n = Widget(parent, name, pos, {400, 360});
        n->SetActive(false);
        auto* stick = n->AddComponent<MobileInputController>();
        engine::Node* base = Widget(n, "Background", {0, 0}, {200, 200});
        engine::Node* knob = Widget(base, "Knob", {0, 0}, {80, 80});
        stick->Background = base->GetComponent<engine::ui::RectTransform>();
        stick->Knob = knob->GetComponent<engine::ui::RectTransform>();
        n->SetActive(true);
        return stick;
    }

    // Screen pixels of a point given in canvas units from the screen centre.
    Vec2 Screen(Vec2 canvasPoint) const { return canvas->WorldToScreen(Vec3(canvasPoint, 0)); }
    Vec3 BasePos(MobileInputController* s) const { return s->Background->node().position(); }
    Vec3 KnobPos(MobileInputController* s) const { return s->Knob->node().position(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::World::Get().Step(1.0f / 60);
    }
    // A finger (ID) pressing at canvas point FROM and dragging to TO in a few moves.
    void Press(Vec2 at, int id = 0) { engine::ui::EventSystem::PointerDown(id, Screen(at)); }
    void MoveTo(Vec2 at, int id = 0) { engine::ui::EventSystem::PointerMove(id, Screen(at)); }
    void Lift(Vec2 at, int id = 0) { engine::ui::EventSystem::PointerUp(id, Screen(at)); }

    void StartMatch() {
        controls->SetEnable(true);
        controls->OnSelectPadMode();
        controls->SetCharacter(fighter);
    }

    FreshGame fresh;
    PlayController* controls = nullptr;
    engine::Camera* camera = nullptr;
    engine::ui::Canvas* canvas = nullptr;
    PlayControlArea* area = nullptr;
    MobileInputController* left = nullptr;
    MobileInputController* right = nullptr;
    FakeFighter* fighter = nullptr;
};

}  // namespace controls_test

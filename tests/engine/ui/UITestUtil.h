#pragma once
// A small canvas built in code, and taps at widgets, for the UI toolkit's tests.
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

class UIFixture : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        Input::Reset();
        Screen::SetSize(1280, 720);
        EventSystem::Reset();
        root = Node::Create("Canvas");
        canvas = root->AddComponent<Canvas>();
    }
    void TearDown() override {
        World::Reset();
        EventSystem::Reset();
        Screen::SetSize(1280, 720);
    }

    // A widget centred at POS (canvas units from the parent's centre) with an image.
    static Node* Widget(Node* parent, const std::string& name, Vec2 pos, Vec2 size, bool image = true) {
        Node* n = parent->CreateChild(name);
        auto* rt = n->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        if (image) n->AddComponent<Image>();
        return n;
    }
    // The screen position of a point given in canvas units from the screen centre.
    Vec2 Screen(Vec2 canvasPoint) const { return canvas->WorldToScreen(Vec3(canvasPoint, 0)); }
    Vec2 CentreOf(Node* n) const {
        Vec3 c[4];
        n->GetComponent<RectTransform>()->GetWorldCorners(c);
        return canvas->WorldToScreen((c[0] + c[2]) * 0.5f);
    }
    void Tap(Vec2 screen, int id = 0) {
        EventSystem::PointerDown(id, screen);
        EventSystem::PointerUp(id, screen);
    }
    void Drag(Vec2 from, Vec2 to, int id = 0, int steps = 5) {
        EventSystem::PointerDown(id, from);
        for (int i = 1; i <= steps; ++i)
            EventSystem::PointerMove(id, from + (to - from) * (float(i) / steps));
    }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) World::Get().Step(dt);
    }

    Node* root = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace uitest

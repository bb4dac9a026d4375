/*
 * Draws a text label over each computer fighter that is on the field. Update handles the key and
 * calls Refresh, which rebuilds the list of brains and writes the texts; LateUpdate then moves the
 * labels to the fighters' screen positions. The entries of characterList, brains and textMeshList
 * belong together by index, so they have to be filled in step. The canvas and its labels are
 * created on first need and then reused.
 */
#include "game/ai/AIDebug.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ai/AICharacter.h"
#include "game/combat/DropItem.h"
#include "game/combat/PlayCharacter.h"

namespace {
const engine::Registration<AIDebug> registration("AIDebug");

constexpr engine::KeyCode kToggleKey = engine::KeyCode::F3;
constexpr float kLabelHeight = 2.6f;  // above the fighter's feet, over its HP bar
constexpr int kOverlayOrder = 90;     // above the HUD, below the popups' loading cover

// The switch has no default, which lets a compiler warn when an enumerator is added; the last
// return covers values outside the enum.
const char* ActionName(AIActionRunType type) {
    switch (type) {
        case AIActionRunType::None:
            return "None";
        case AIActionRunType::Stand:
            return "Stand";
        case AIActionRunType::Move:
            return "Move";
        case AIActionRunType::Attack:
            return "Attack";
        case AIActionRunType::AttackMove:
            return "AttackMove";
        case AIActionRunType::RunAway:
            return "RunAway";
    }
    return "?";
}

std::string FighterName(const PlayCharacter& fighter) {
    return "#" + std::to_string(fighter.GetPlayerIndex());
}

// Tells targets apart by their components. A node that is neither a fighter nor a drop item is
// called a point.
std::string TargetName(const engine::Node* target) {
    if (!target) return "-";
    if (const auto* fighter = target->GetComponent<PlayCharacter>()) return FighterName(*fighter);
    if (target->GetComponent<DropItem>()) return "gem";
    return "point";
}
}  // namespace

// Gives three lines, for example "#2 Rival [0/Move]", "doing Move, decided Move" and "go gem,
// shoot #1". The action running now and the last decision are shown apart because they can differ:
// an Attack decision runs as Move.
std::string AIDebug::Describe(AICharacter& brain) {
    const PlayCharacter* fighter = brain.GetCharacter();
    const PlayCharacter* shootAt = brain.GetDebugAttackTarget();
    std::string text = (fighter ? FighterName(*fighter) : std::string("#?")) + " " + brain.node().name() +
                       " [" + brain.GetDebugInfo() + "]\n";
    text += std::string("doing ") + ActionName(brain.GetSelectAction()) + ", decided " +
            (brain.GetDebugState().empty() ? std::string("-") : brain.GetDebugState()) +
            (brain.IsEnabled() ? "" : " (paused)") + "\n";
    text += "go " + TargetName(brain.GetDebugMoveTarget()) + ", shoot " +
            (shootAt ? FighterName(*shootAt) : std::string("-"));
    return text;
}

// The overlay does not exist before the first Refresh that lists a fighter, hence the null test.
// Refreshing at once fills the labels without waiting for the next Update.
void AIDebug::SetShow(bool show) {
    DebugPrint = show;
    ICharacterBrain::debugTextShown = show;
    if (overlay) overlay->SetActive(show);
    if (show) Refresh();
}

void AIDebug::Update() {
    if (engine::Input::GetKeyDown(kToggleKey)) SetShow(!DebugPrint);
    if (DebugPrint) Refresh();
}

void AIDebug::LateUpdate() {
    // After the play camera has followed its fighter this frame.
    if (DebugPrint) PlaceLabels();
}

// The flag in ICharacterBrain is static and would outlive this object, so it is cleared here if
// the overlay was on.
void AIDebug::OnDestroy() {
    if (DebugPrint) ICharacterBrain::debugTextShown = false;
    if (overlay) engine::Destroy(overlay.get());
    SceneSingleton<AIDebug>::OnDestroy();
}

void AIDebug::Refresh() {
    characterList.clear();
    brains.clear();
    for (const auto& brain : AICharacter::Brains()) {
        PlayCharacter* fighter = brain->GetCharacter();
        // Brains of fighters waiting off the field (late rivals, a dead fighter) stay hidden.
        if (!fighter || !fighter->node().activeInHierarchy() || !fighter->isReady) continue;
        // Both lists grow together, after the filter, so that an index means the same fighter in
        // each.
        characterList.push_back({fighter, true});
        brains.push_back(brain);
    }
    // The default index of -1 selects nobody, as does one past the end of a list that has shrunk.
    if (selectIndex >= 0 && selectIndex < static_cast<int>(characterList.size()))
        targetCharacter = characterList[static_cast<size_t>(selectIndex)].character;
    else
        targetCharacter = nullptr;

    for (size_t i = 0; i < brains.size(); ++i)
        if (engine::ui::Text* label = Label(i)) label->SetText(Describe(*brains[i]));
    // Labels left over from a longer list are hidden, not destroyed; Label switches them on again
    // when the list grows.
    for (size_t i = brains.size(); i < textMeshList.size(); ++i)
        if (textMeshList[i]) textMeshList[i]->node().SetActive(false);
}

// Creates what is missing up to index AT: with two labels present, asking for index 3 adds two
// more. The result can be null if a label was destroyed elsewhere, since its slot is not refilled.
engine::ui::Text* AIDebug::Label(size_t at) {
    if (!overlay) {
        engine::Node* root = engine::Node::Create("AIDebugOverlay");
        const int uiLayer = engine::Layers::NameToLayer("UI");
        if (uiLayer >= 0) root->SetLayer(uiLayer);
        root->AddComponent<engine::ui::RectTransform>();
        root->AddComponent<engine::ui::Canvas>()->sortingOrder = kOverlayOrder;
        overlay = root;
    }
    while (textMeshList.size() <= at) {
        engine::Node* n = overlay->CreateChild("AILabel" + std::to_string(textMeshList.size()));
        n->SetLayer(overlay->layer());
        auto* rect = n->AddComponent<engine::ui::RectTransform>();
        rect->SetSizeDelta({320, 64});
        // The pivot at the bottom centre, together with the LowerCenter alignment, makes the text
        // grow upward from the fighter's point.
        rect->SetPivot({0.5f, 0});
        auto* text = n->AddComponent<engine::ui::Text>();
        text->fontSize = 14;
        text->alignment = engine::ui::TextAnchor::LowerCenter;
        text->outline = true;
        textMeshList.emplace_back(text);
    }
    engine::ui::Text* label = textMeshList[at].get();
    if (label) label->node().SetActive(true);
    return label;
}

// Runs after Refresh, yet tests every reference again, because a brain, its fighter or a label may
// have gone in between.
void AIDebug::PlaceLabels() {
    engine::Camera* camera = engine::Camera::main();
    auto* canvas = overlay ? overlay->GetComponent<engine::ui::Canvas>() : nullptr;
    if (!camera || !canvas) return;
    for (size_t i = 0; i < brains.size() && i < textMeshList.size(); ++i) {
        engine::ui::Text* label = textMeshList[i].get();
        PlayCharacter* fighter = brains[i] ? brains[i]->GetCharacter() : nullptr;
        if (!label || !fighter) continue;
        const engine::Vec3 screen =
            camera->WorldToScreenPoint(fighter->node().position() + engine::Vec3(0, kLabelHeight, 0));
        // Behind the camera there is nothing to label.
        label->node().SetActive(screen.z > 0);
        // The screen point has to be converted into the canvas's own space before it can serve as
        // the label's position.
        engine::Vec3 onCanvas = canvas->ScreenToWorld(engine::Vec2(screen.x, screen.y));
        label->node().SetPosition(onCanvas);
    }
}

/*
 * Marks the steps of a stage as cleared or still to come and offers a delayed button to go on.
 * SetStepCount chooses and centres the visible slots, while Open sets the marks and restarts the
 * button's delay. A press reaches OnNext through the listener added in Awake.
 */
#include "game/ui/UIPopupStageNextStep.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "game/core/NodeHelpers.h"

namespace {
const engine::Registration<UIPopupStageNextStep> registration("UIPopupStageNextStep", [](auto& f) {
    RegisterPopupFields<UIPopupStageNextStep>(f);
    f.Field("stageReady", &UIPopupStageNextStep::stageReady)
        .Field("stageClear", &UIPopupStageNextStep::stageClear)
        .Field("arrowIcon", &UIPopupStageNextStep::arrowIcon)
        .Field("buttonNext", &UIPopupStageNextStep::buttonNext);
});
}  // namespace

void UIPopupStageNextStep::Awake() {
    UIPopup::Awake();
    SetActive(buttonNext, false);
    if (buttonNext)
        if (auto* button = buttonNext->GetComponent<engine::ui::Button>()) {
            engine::Ref<UIPopupStageNextStep> self(this);
            button->AddListener([self] {
                if (self) self->OnNext();
            });
        }
}

void UIPopupStageNextStep::SetStepCount(int maxStep) {
    if (maxStep <= 0) return;
    // Each step's slot is the parent of its marks; the row of slots is centred on what shows.
    float lo = 0, hi = 0;
    bool any = false;
    engine::ui::RectTransform* row = nullptr;
    for (size_t i = 0; i < stageReady.size(); ++i) {
        engine::Node* slot = stageReady[i] ? stageReady[i]->parent() : nullptr;
        if (!slot) continue;
        bool shown = static_cast<int>(i) < maxStep;
        slot->SetActive(shown);
        auto* rt = slot->GetComponent<engine::ui::RectTransform>();
        if (!rt || !shown) continue;
        float x = rt->anchoredPosition().x;
        lo = any ? std::min(lo, x) : x;
        hi = any ? std::max(hi, x) : x;
        any = true;
        if (slot->parent()) row = slot->parent()->GetComponent<engine::ui::RectTransform>();
    }
    if (!row || !any) return;
    // The starting position is stored once, so repeated calls shift from the same origin and don't
    // add up.
    if (!rowOrigin) rowOrigin = row->anchoredPosition();
    // With slots at -200, 0 and 200 and two steps shown, lo is -200 and hi is 0, so the row moves
    // right by 100.
    row->SetAnchoredPosition({rowOrigin->x - (lo + hi) / 2, rowOrigin->y});
}

void UIPopupStageNextStep::Open(int nextStep) {
    step = nextStep;
    SetActive(buttonNext, false);
    // The step is 1-based and the index 0-based: for step 3, indexes 0 and 1 show cleared and
    // index 2 gets the arrow.
    for (size_t i = 0; i < stageReady.size(); ++i) {
        int index = static_cast<int>(i);
        if (i < arrowIcon.size()) SetActive(arrowIcon[i], index == step - 1);
        bool cleared = index < step - 1;
        if (i < stageClear.size()) SetActive(stageClear[i], cleared);
        SetActive(stageReady[i], !cleared);
    }
    // A timer left from an earlier opening would show the button too soon.
    if (nextCo) StopRoutine(nextCo);
    nextCo = StartRoutine(ShowNextButton());
}

engine::Routine UIPopupStageNextStep::ShowNextButton() {
    co_await engine::Wait(kNextButtonDelay);
    SetActive(buttonNext, true);
}

void UIPopupStageNextStep::OnNext() {
    PlayClick();
    OnClosePopup();
    if (onRunNextStep) onRunNextStep();
}

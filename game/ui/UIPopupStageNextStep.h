#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "game/ui/UIPopup.h"

// Between two steps of a stage: the steps cleared so far, an arrow on the step to come, and a
// Next button that shows after a second and takes the player to the town.
class UIPopupStageNextStep : public UIPopup {
public:
    static constexpr float kNextButtonDelay = 1.0f;

    // STEP is the step to come (1-based): the ones before it show cleared.
    void Open(int step);
    // Slots past the stage's last step are hidden, so a stage of three steps shows three.
    void SetStepCount(int maxStep);
    void OnNext();

    std::vector<engine::Ref<engine::Node>> stageReady;
    std::vector<engine::Ref<engine::Node>> stageClear;
    std::vector<engine::Ref<engine::Node>> arrowIcon;
    engine::Ref<engine::Node> buttonNext;

    // Goes on to the town; the match sets it.
    std::function<void()> onRunNextStep;

    int step = 0;

    void Awake() override;

private:
    engine::Routine ShowNextButton();
    engine::RoutineHandle nextCo;
    std::optional<engine::Vec2> rowOrigin;
};

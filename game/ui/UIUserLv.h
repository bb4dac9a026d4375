#pragma once
#include <functional>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The header's grade widget: the grade with its badge, and the experience within the grade as a
// text and a gauge that fills up after a match.
class UIUserLv : public engine::Component {
public:
    void SetInfo(int grade, int exp);
    // Fills the gauge from STARTEXP by ADDEXP over one second, across grades, then shows the
    // profile's real values and calls FINISH.
    void ShowGetExp(int prevGrade, int startExp, int addExp, std::function<void()> finish);
    engine::Node* GetGradeIcon() const { return LevelGrade ? &LevelGrade->node() : nullptr; }

    static constexpr float kFillSeconds = 1.0f;

    engine::Ref<engine::ui::Text> expText;
    engine::Ref<engine::ui::Image> expGauge;
    engine::Ref<engine::ui::Text> gradeText;
    engine::Ref<engine::ui::Image> LevelGrade;
    engine::Ref<engine::ui::Image> LevelGradeSub;
    std::shared_ptr<const engine::AudioClip> clipExpUp;
    engine::Ref<engine::AudioSource> sound;

    void Awake() override;

private:
    void ShowGrade(int grade);
    // The profile's own grade and experience, "/MAX" at the top grade.
    void ShowProfile();
    void ShowExp(int get, int need);
    void ShowMax(int expInGrade);
    engine::Routine Fill(int prevGrade, int startExp, int addExp, std::function<void()> finish);
    engine::RoutineHandle fillCo;
};

/*
 * Shows a player's grade and experience and animates a gain. Experience is a running total, and
 * GradeExp gives the total at which a grade begins; a negative answer for the next grade marks the
 * top one. ShowGetExp starts the Fill routine, whose moving figures are only for show: it ends in
 * ShowProfile, which puts up the profile's own values before finish is called.
 */
#include "game/ui/UIUserLv.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "game/core/TimeManager.h"
#include "game/data/TableManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIConfig.h"

namespace {
const engine::Registration<UIUserLv> registration("UIUserLv", [](auto& f) {
    f.Field("expText", &UIUserLv::expText)
        .Field("expGauge", &UIUserLv::expGauge)
        .Field("gradeText", &UIUserLv::gradeText)
        .Field("LevelGrade", &UIUserLv::LevelGrade)
        .Field("LevelGradeSub", &UIUserLv::LevelGradeSub)
        .Field("clipExpUp", &UIUserLv::clipExpUp);
});

int GradeExp(int grade) {
    return TableManager::GetOrCreate()->GetGradeExp(grade);
}
}  // namespace

void UIUserLv::Awake() {
    if (!sound) {
        sound = node().AddComponent<engine::AudioSource>();
        sound->playOnAwake = false;
    }
}

void UIUserLv::ShowGrade(int grade) {
    if (gradeText) gradeText->SetText(std::to_string(grade));
    if (UIConfig* config = UIConfig::instance())
        config->SetGradeIcon(LevelGrade.get(), LevelGradeSub.get(), grade);
}

void UIUserLv::ShowExp(int get, int need) {
    if (expText) expText->SetText(std::to_string(get) + "/" + std::to_string(need));
    // A span of 0 or less shows as a full gauge, which also avoids dividing by zero.
    if (expGauge)
        expGauge->SetFillAmount(need > 0 ? static_cast<float>(get) / static_cast<float>(need) : 1.0f);
}

void UIUserLv::ShowMax(int expInGrade) {
    if (expText) expText->SetText(std::to_string(expInGrade) + "/MAX");
    if (expGauge) expGauge->SetFillAmount(1);
}

void UIUserLv::SetInfo(int grade, int exp) {
    if (grade == 0) grade = 1;
    ShowGrade(grade);
    if (GradeExp(grade + 1) < 0) {
        UserDataManager* profile = UserDataManager::instance();
        int base = GradeExp(profile ? profile->GetGrade() : grade);
        ShowMax(exp - (base < 0 ? 0 : base));
        return;
    }
    // With grades beginning at 100 and 250, a total of 160 shows as 60/150 and fills the gauge to
    // 0.4.
    ShowExp(exp - GradeExp(grade), GradeExp(grade + 1) - GradeExp(grade));
}

void UIUserLv::ShowProfile() {
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    SetInfo(profile->GetGrade(), profile->GetExp());
}

void UIUserLv::ShowGetExp(int prevGrade, int startExp, int addExp, std::function<void()> finish) {
    ShowGrade(prevGrade);
    if (GradeExp(prevGrade + 1) < 0) {
        ShowProfile();
        if (finish) finish();
        return;
    }
    // Two fills at once would write to the same text and gauge, so a running one is stopped first.
    if (fillCo) StopRoutine(fillCo);
    if (node().activeInHierarchy()) {
        fillCo = StartRoutine(Fill(prevGrade, startExp, addExp, std::move(finish)));
        return;
    }
    // Hidden, there is nothing to watch: show where the profile stands and let the caller go on
    // (it waits for FINISH before it offers its next button).
    ShowProfile();
    if (finish) finish();
}

// The arguments are taken by value because they must live on while the routine is suspended, after
// ShowGetExp has returned.
engine::Routine UIUserLv::Fill(int prevGrade, int startExp, int addExp, std::function<void()> finish) {
    int grade = prevGrade;
    int base = GradeExp(grade);
    float get = static_cast<float>(startExp - base);
    int need = GradeExp(grade + 1) - base;
    ShowExp(static_cast<int>(get), need);
    if (sound && clipExpUp) {
        sound->clip = clipExpUp;
        sound->loop = true;
        sound->Play();
    }
    TimeManager* clock = TimeManager::GetOrCreate();
    float last = clock ? clock->GetScaledGameTime() : 0;
    float elapsed = 0;
    bool top = false;
    while (elapsed < kFillSeconds && !top) {
        co_await engine::WaitRealtime(1.0f / 60);
        float now = clock ? clock->GetScaledGameTime() : last;
        float dt = now - last;
        last = now;
        elapsed += dt;
        // Progress follows the clock's time difference, not the length of the wait, so uneven
        // frames still add up. The rate is the whole addExp per second, which fits a kFillSeconds
        // of 1; another duration would need it divided by that.
        get += dt * static_cast<float>(addExp);
        ShowExp(static_cast<int>(get), need);
        if (get >= static_cast<float>(need)) {
            ++grade;
            ShowGrade(grade);
            if (GradeExp(grade + 1) < 0) {
                top = true;
                break;
            }
            // Whatever overshoots the grade is dropped: 103 of 100 becomes 0 of the next.
            // ShowProfile puts the figures right at the end.
            get = 0;
            need = GradeExp(grade + 1) - GradeExp(grade);
            ShowExp(0, need);
        }
    }
    ShowProfile();
    co_await engine::WaitRealtime(0.5f);
    // The clip loops, so it would play on without this.
    if (sound) sound->Stop();
    if (finish) finish();
}

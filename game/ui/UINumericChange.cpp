/*
 * Counts a text towards a new number in short steps, using the text itself as the current value,
 * so a count that is interrupted goes on from what is shown.
 */
#include "game/ui/UINumericChange.h"

#include <charconv>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

namespace {
const engine::Registration<UINumericChange> registration("UINumericChange", [](auto& f) {
    f.Field("textField", &UINumericChange::textField);
});
}  // namespace

// The whole text must parse: "120" gives 120, while "120 G", an empty text or an overflowing
// number gives 0.
int UINumericChange::ShownNumber() const {
    if (!textField) return 0;
    const std::string& s = textField->text;
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() ? value : 0;
}

void UINumericChange::SetNumber(int number) {
    if (!textField) {
        textField = node().GetComponent<engine::ui::Text>();
        if (!textField) return;
        textField->SetText("0");
    }
    // The text is compared too, because unreadable text also counts as 0 and must still be
    // replaced when 0 is asked for.
    if (ShownNumber() == number && textField->text == std::to_string(number)) return;
    // The old count has to stop, or two routines would pull the text towards different numbers.
    if (ShowTotalScore) StopRoutine(ShowTotalScore);
    ShowTotalScore = StartRoutine(Count(number));
    // An inactive text cannot count: it shows the number at once.
    if (!ShowTotalScore) textField->SetText(std::to_string(number));
}

engine::Routine UINumericChange::Count(int number) {
    // A step counter growing by 1/60 until it passes 0.2: 13 steps.
    constexpr float kStep = 1.0f / 60;
    constexpr int kSteps = 13;
    for (int i = 0; i < kSteps; ++i) {
        float shown = static_cast<float>(ShownNumber());
        // From 0 to 100 the text shows 20, 36, 48 and so on: the cast drops the fraction, and the
        // next step starts from the shortened number.
        int next = static_cast<int>(shown + (static_cast<float>(number) - shown) * 0.2f);
        if (textField) textField->SetText(std::to_string(next));
        co_await engine::WaitRealtime(kStep);
    }
    // The steps alone may stop short of the target, so the exact number is written last.
    if (textField) textField->SetText(std::to_string(number));
}

#pragma once
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

// An animated number on a text: each new number is approached a fifth of the remaining way every
// 1/60 second for 0.2 seconds, then shown exactly.
class UINumericChange : public engine::Component {
public:
    void SetNumber(int number);
    // The number now on the text (0 when it does not read as one).
    int ShownNumber() const;

    engine::Ref<engine::ui::Text> textField;
    engine::RoutineHandle ShowTotalScore;

private:
    engine::Routine Count(int number);
};

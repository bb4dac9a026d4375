#pragma once
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

// The lobby's timed chest: waiting (a count-down), collecting keys (gauge and key count) or
// openable (the open label). Tapping an openable chest spends the keys, draws the rewards and
// moves on to the next chest.
class UIMainChestBox : public engine::Component {
public:
    void SetInfo();
    void OnOpenBox();
    // Hours:minutes:seconds, each at least two digits ("01:02:05").
    static std::string FormatRemainTime(float seconds);

    engine::Ref<engine::Node> goods;
    engine::Ref<engine::ui::Slider> gemFill;
    engine::Ref<engine::ui::Text> gemAmount;
    engine::Ref<engine::ui::Text> remainTime;
    engine::Ref<engine::Node> openText;
    engine::Ref<engine::Node> guide;
    engine::Ref<engine::ui::Text> guideText;
    engine::Ref<engine::ui::Button> button;  // the chest itself
    bool openEnable = false;
    bool waitNextOpen = false;
    engine::RoutineHandle timer;
    float waitTimesecond = 0;
    engine::Ref<engine::Node> createGoods;

    void Awake() override;
    void OnEnable() override;

private:
    engine::Routine CountDown(float seconds);
};

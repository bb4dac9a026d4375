#pragma once
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/GameResultCharacterInfo.h"

// One row of a per-fighter result list: name, place, grade with its badge, keys, gold, rank
// points and kills, framed when it is the player's own row.
class UIScrollItem_ResultCharacter : public engine::Component {
public:
    static constexpr float kBonusSeconds = 1.0f;

    // TYPE 0 shows the keys and hides the kills; any other type the reverse.
    void SetInfo(int type, const GameResultCharacterInfo& info);
    // Counts the key text up by AMOUNT within at most a second, then shows the final value.
    void ShowBonusInfo(int amount);

    engine::Ref<engine::ui::Text> name;
    engine::Ref<engine::ui::Text> rank;
    engine::Ref<engine::ui::Text> grade;
    engine::Ref<engine::ui::Text> gemAmount;
    engine::Ref<engine::ui::Text> goldAmount;
    engine::Ref<engine::ui::Text> rankPoint;
    engine::Ref<engine::ui::Text> killCount;
    engine::Ref<engine::ui::Image> gradeIcon;
    engine::Ref<engine::ui::Image> gradeIconSub;
    engine::Ref<engine::Node> select;

private:
    engine::Routine CountUp(int from, int to);
    engine::RoutineHandle bonusCo;
};

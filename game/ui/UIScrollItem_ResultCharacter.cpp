/*
 * Fills one result row and animates a bonus onto its key count. SetInfo writes the texts and
 * decides which of keys and kills is visible. ShowBonusInfo then takes its starting number from
 * the key label itself, so SetInfo has to run first. The counting routine is held in bonusCo,
 * which lets a new count replace a running one.
 */
#include "game/ui/UIScrollItem_ResultCharacter.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "game/core/NodeHelpers.h"
#include "game/ui/UIConfig.h"

namespace {
const engine::Registration<UIScrollItem_ResultCharacter> registration(
    "UIScrollItem_ResultCharacter", [](auto& f) {
        f.Field("name", &UIScrollItem_ResultCharacter::name)
            .Field("rank", &UIScrollItem_ResultCharacter::rank)
            .Field("grade", &UIScrollItem_ResultCharacter::grade)
            .Field("gemAmount", &UIScrollItem_ResultCharacter::gemAmount)
            .Field("goldAmount", &UIScrollItem_ResultCharacter::goldAmount)
            .Field("rankPoint", &UIScrollItem_ResultCharacter::rankPoint)
            .Field("killCount", &UIScrollItem_ResultCharacter::killCount)
            .Field("gradeIcon", &UIScrollItem_ResultCharacter::gradeIcon)
            .Field("gradeIconSub", &UIScrollItem_ResultCharacter::gradeIconSub)
            .Field("select", &UIScrollItem_ResultCharacter::select);
    });

void Show(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
    if (label) label->SetText(text);
}
void ShowLabel(const engine::Ref<engine::ui::Text>& label, bool active) {
    if (label) label->node().SetActive(active);
}
}  // namespace

void UIScrollItem_ResultCharacter::SetInfo(int type, const GameResultCharacterInfo& info) {
    Show(name, info.name);
    Show(rank, std::to_string(info.rank));
    Show(grade, std::to_string(info.grade));
    // Without a UIConfig the two badge images keep whatever they showed before.
    if (UIConfig* config = UIConfig::instance())
        config->SetGradeIcon(gradeIcon.get(), gradeIconSub.get(), info.grade);
    Show(gemAmount, std::to_string(info.key));
    Show(goldAmount, std::to_string(info.gold));
    Show(rankPoint, std::to_string(info.rankPoint));
    Show(killCount, std::to_string(info.killCount));
    // Both texts are written above whatever the type; only their visibility depends on it.
    ShowLabel(killCount, type != 0);
    ShowLabel(gemAmount, type == 0);
    SetActive(select, info.isMe);
}

void UIScrollItem_ResultCharacter::ShowBonusInfo(int amount) {
    if (!gemAmount) return;
    // The label is the only store of the current count. Text that does not start with a number
    // reads as 0.
    int from = std::atoi(gemAmount->text.c_str());
    // Two live routines would write different numbers to the same label in turn.
    if (bonusCo) StopRoutine(bonusCo);
    bonusCo = StartRoutine(CountUp(from, from + amount));
}

engine::Routine UIScrollItem_ResultCharacter::CountUp(int from, int to) {
    // One step a frame, never longer than a second however large the bonus.
    int steps = std::max(1, std::min(std::abs(to - from), static_cast<int>(kBonusSeconds * 60)));
    // A bonus of 5 gives 5 steps, 0.2 seconds apart; a bonus of 300 is capped at 60 steps, adding
    // 5 each. A bonus of 0 gives one step, so the loop is skipped and only the final write runs.
    for (int i = 1; i < steps; ++i) {
        co_await engine::Wait(kBonusSeconds / static_cast<float>(steps));
        // Multiplying before dividing keeps the integer progress even: 90 over 60 steps adds 1, 3,
        // 4 and so on. The label is tested again after each wait because it may have gone
        // meanwhile.
        if (gemAmount) gemAmount->SetText(std::to_string(from + (to - from) * i / steps));
    }
    co_await engine::NextFrame();
    if (gemAmount) gemAmount->SetText(std::to_string(to));
}

/*
 * Registers UIConfig with its asset fields by name, and turns a 1-based grade into a badge sprite,
 * its tint and a detail sprite.
 */
#include "game/ui/UIConfig.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<UIConfig> registration("UIConfig", [](auto& f) {
    f.Field("goldIcon", &UIConfig::goldIcon)
        .Field("gradeIcon", &UIConfig::gradeIcon)
        .Field("gradeSubIcon", &UIConfig::gradeSubIcon)
        .Field("playRankIcon", &UIConfig::playRankIcon)
        .Field("MatUIDefault", &UIConfig::MatUIDefault)
        .Field("MatUIGrayScale", &UIConfig::MatUIGrayScale)
        .Field("aimEnableColor", &UIConfig::aimEnableColor)
        .Field("aimDisableColor", &UIConfig::aimDisableColor)
        .Field("aimControllerEnableColor", &UIConfig::aimControllerEnableColor)
        .Field("aimControllerDisableColor", &UIConfig::aimControllerDisableColor)
        .Field("gradeColor", &UIConfig::gradeColor);
});
}  // namespace

void UIConfig::SetGradeIcon(engine::ui::Image* badge, engine::ui::Image* detail, int grade) const {
    // Zero and negative grades count as grade 1, so no negative remainder is cast to a huge index
    // below.
    if (grade < 1) grade = 1;
    // Grades 1 to 5 give block 0 and grade 6 gives block 1. Grade 12 gives block 2 and, further
    // down, detail index 1.
    size_t block = static_cast<size_t>((grade - 1) / 5);
    if (badge) {
        if (block < gradeIcon.size()) badge->sprite = gradeIcon[block];
        if (block < gradeColor.size()) badge->color = gradeColor[block];
    }
    size_t sub = static_cast<size_t>((grade - 1) % 5);
    if (detail && sub < gradeSubIcon.size()) detail->sprite = gradeSubIcon[sub];
}

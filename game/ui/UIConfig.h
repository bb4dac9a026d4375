#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/UITypes.h"
#include "game/core/SceneSingleton.h"

// UI assets shared by many screens: price and grade icons, the normal and grey image materials
// and the HUD's aim colours.
class UIConfig : public SceneSingleton<UIConfig> {
public:
    // The grey material for type 1 (locked or unavailable), the normal one otherwise.
    engine::ui::UIMaterial GetUIMaterial(int type) const { return type == 1 ? MatUIGrayScale : MatUIDefault; }
    // The grade badge of GRADE (1-based): one badge per block of five grades, one detail sprite
    // per grade within its block. A grade past the last badge keeps the badge it has.
    void SetGradeIcon(engine::ui::Image* badge, engine::ui::Image* detail, int grade) const;

    std::string goldIcon;
    std::vector<std::string> gradeIcon;
    std::vector<std::string> gradeSubIcon;
    std::vector<std::string> playRankIcon;
    engine::ui::UIMaterial MatUIDefault = engine::ui::UIMaterial::Default;
    engine::ui::UIMaterial MatUIGrayScale = engine::ui::UIMaterial::GrayScale;
    engine::Color aimEnableColor{1, 1, 1, 1};
    engine::Color aimDisableColor{1, 0.3f, 0.3f, 1};
    engine::Color aimControllerEnableColor{1, 1, 1, 1};
    engine::Color aimControllerDisableColor{1, 1, 1, 0.4f};
    // Badge colours by block of five grades (the badges are tinted shapes).
    std::vector<engine::Color> gradeColor;
};

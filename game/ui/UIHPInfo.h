#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/matchinfo/PlayerID.h"

// One health bar or name label over a fighter, lent by the HUD's pools. A bar uses the slider
// and its fill, a label the name text; each works with the widgets its template gives it.
class UIHPInfo : public engine::Component {
public:
    // The fill shows the player's side in blue and every other side in red.
    void SetTeam(PlayerID playerID);
    // HP in percent.
    void SetHPInfo(float hp);
    void SetNickName(const std::string& name);
    void SetDebugInfo(const std::string& info) { SetNickName(info); }
    // Fighters report their gems here, but the amount is not shown over them.
    void SetGemAmount(int amount);

    engine::Color blueTeam{0.25f, 0.55f, 1, 1};
    engine::Color redTeam{0.95f, 0.25f, 0.2f, 1};
    engine::Ref<engine::ui::Slider> HPBar;
    engine::Ref<engine::ui::Image> Fill;
    engine::Ref<engine::ui::Image> gemIcon;
    engine::Ref<engine::ui::Text> gemAmount;
    engine::Ref<engine::ui::Text> nickName;

    // What it was last told, kept for the match readout and for bars without widgets.
    PlayerID team = PlayerID::blue;
    float hpPercent = 100;
    std::string nickNameText;
};

/*
 * Passes one fighter's side, health and name to the widgets that exist, and remembers each value
 * even when its widget is absent.
 */
#include "game/ui/UIHPInfo.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

namespace {
const engine::Registration<UIHPInfo> registration("UIHPInfo", [](auto& f) {
    f.Field("blueTeam", &UIHPInfo::blueTeam)
        .Field("redTeam", &UIHPInfo::redTeam)
        .Field("HPBar", &UIHPInfo::HPBar)
        .Field("Fill", &UIHPInfo::Fill)
        .Field("gemIcon", &UIHPInfo::gemIcon)
        .Field("gemAmount", &UIHPInfo::gemAmount)
        .Field("nickName", &UIHPInfo::nickName);
});
}  // namespace

void UIHPInfo::SetTeam(PlayerID playerID) {
    team = playerID;
    if (Fill) Fill->color = playerID == PlayerID::blue ? blueTeam : redTeam;
}

void UIHPInfo::SetHPInfo(float hp) {
    hpPercent = hp;
    // The value is not clamped here; the caller is responsible for its range.
    if (HPBar) HPBar->SetValue(hp);
}

void UIHPInfo::SetNickName(const std::string& name) {
    nickNameText = name;
    if (nickName) nickName->SetText(name);
}

void UIHPInfo::SetGemAmount(int) {
    // The amount is ignored: each report blanks the text and hides the icon, whatever the template
    // showed.
    if (gemAmount) gemAmount->SetText("");
    if (gemIcon) gemIcon->node().SetActive(false);
}

/*
 * Writes killer and victim into a kill-feed line, skipping a label that is not set; only text
 * changes, so visibility stays with other code.
 */
#include "game/ui/UIPlayerkillInfo.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<UIPlayerkillInfo> registration("UIPlayerkillInfo", [](auto& f) {
    f.Field("killUserName", &UIPlayerkillInfo::killUserName)
        .Field("killedUserName", &UIPlayerkillInfo::killedUserName);
});
}  // namespace

void UIPlayerkillInfo::SetInfo(const std::string& killer, const std::string& victim) {
    if (killUserName) killUserName->SetText(killer);
    if (killedUserName) killedUserName->SetText(victim);
}

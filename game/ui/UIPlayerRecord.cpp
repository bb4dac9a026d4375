/*
 * Fills one score line with the values it is given; a widget that is not set is skipped, so a row
 * may lack some of them.
 */
#include "game/ui/UIPlayerRecord.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "game/ui/UIConfig.h"

namespace {
const engine::Registration<UIPlayerRecord> registration("UIPlayerRecord", [](auto& f) {
    f.Field("userName", &UIPlayerRecord::userName)
        .Field("rankText", &UIPlayerRecord::rankText)
        .Field("rankIcon", &UIPlayerRecord::rankIcon)
        .Field("gemText", &UIPlayerRecord::gemText)
        .Field("killText", &UIPlayerRecord::killText);
});
}  // namespace

void UIPlayerRecord::SetInfo(const std::string& name, int) {
    if (userName) userName->SetText(name);
}

void UIPlayerRecord::SetRankInfo(int rank, const std::string& name, int gemAmount, int killCount) {
    if (rankText) {
        rankText->node().SetActive(true);
        rankText->SetText(rank == -1 ? "-" : std::to_string(rank));
    }
    if (rankIcon) {
        UIConfig* config = UIConfig::instance();
        // Rank 1 takes sprite 0 and rank 3 takes sprite 2; rank 4, rank -1, no config or too short
        // a sprite list gives no medal, which keeps the index below in range.
        const bool medal =
            rank >= 1 && rank <= 3 && config && static_cast<size_t>(rank) <= config->playRankIcon.size();
        // Set both ways, so a row filled again loses its earlier medal.
        rankIcon->node().SetActive(medal);
        if (medal) rankIcon->sprite = config->playRankIcon[static_cast<size_t>(rank - 1)];
    }
    if (userName) userName->SetText(name);
    if (gemText) gemText->SetText(std::to_string(gemAmount));
    if (killText) killText->SetText(std::to_string(killCount));
}

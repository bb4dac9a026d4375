/*
 * Binds leaderboard data to the widgets of one row. Both public entry points pass through Show and
 * differ only in whether rank 0 turns into a dash. Each bind overwrites the text and flag of every
 * widget that is set, so nothing of the previous player stays when a cell is reused.
 */
#include "game/ui/UIScrollItem_RankItem.h"

#include <cctype>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/SpriteAtlas.h"

namespace {
const engine::Registration<UIScrollItem_RankItem> registration("UIScrollItem_RankItem", [](auto& f) {
    f.Field("RankText", &UIScrollItem_RankItem::RankText)
        .Field("UserNameText", &UIScrollItem_RankItem::UserNameText)
        .Field("ScoreText", &UIScrollItem_RankItem::ScoreText)
        .Field("CountryFlag", &UIScrollItem_RankItem::CountryFlag);
});
}  // namespace

// "KR" gives "flag_KR" if the atlas has it, else "KR" if the atlas has that, else "flag_none".
// "kr" and "KOR" fail the letter test and never reach the atlas.
std::string UIScrollItem_RankItem::FlagSprite(const std::string& countryCode) {
    // The code comes from the leaderboard: only two capital letters are looked up.
    bool letters = countryCode.size() == 2 && std::isupper(static_cast<unsigned char>(countryCode[0])) &&
                   std::isupper(static_cast<unsigned char>(countryCode[1]));
    if (!letters) return "flag_none";
    if (engine::ui::SpriteAtlas::Contains("flag_" + countryCode)) return "flag_" + countryCode;
    if (engine::ui::SpriteAtlas::Contains(countryCode)) return countryCode;
    return "flag_none";
}

void UIScrollItem_RankItem::SetRankInfo(const VantorRankUserInfo& info) {
    Show(info, true);
}

void UIScrollItem_RankItem::UpdateContent(const VantorRankUserInfo& info) {
    Show(info, false);
}

void UIScrollItem_RankItem::Show(const VantorRankUserInfo& info, bool dashWhenUnranked) {
    // The score follows the rank's dash, while name and flag are still filled in. Through
    // UpdateContent a rank of 0 reads "0".
    bool unranked = dashWhenUnranked && info.Rank == 0;
    if (RankText) RankText->SetText(unranked ? "-" : std::to_string(info.Rank));
    if (ScoreText) ScoreText->SetText(unranked ? "-" : std::to_string(info.Score));
    if (UserNameText) UserNameText->SetText(info.UserName);
    if (CountryFlag) CountryFlag->sprite = FlagSprite(info.CountryCode);
}

#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/online/VantorRankInfo.h"
#include "game/ui/BaseCell.h"

// One leaderboard row: rank, nickname, country flag and score. The ranking popup's own row uses
// SetRankInfo (an unranked player reads "-"); the list's cells are bound through UpdateContent.
class UIScrollItem_RankItem : public ReuseScroller::BaseCell<VantorRankUserInfo> {
public:
    void SetRankInfo(const VantorRankUserInfo& info);
    void UpdateContent(const VantorRankUserInfo& info) override;

    // The flag sprite for a two-letter country code: the flag catalogue's when it knows the code,
    // else a sprite named as the code, else the neutral flag.
    static std::string FlagSprite(const std::string& countryCode);

    engine::Ref<engine::ui::Text> RankText, UserNameText, ScoreText;
    engine::Ref<engine::ui::Image> CountryFlag;

private:
    void Show(const VantorRankUserInfo& info, bool dashWhenUnranked);
};

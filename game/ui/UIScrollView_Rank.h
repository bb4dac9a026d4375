#pragma once
#include <functional>
#include <vector>

#include "game/online/VantorRankInfo.h"
#include "game/ui/BaseController.h"

// The ranking popup's recycling list of leaderboard rows. Scrolling past the first or the last
// loaded row, with most cells left empty, asks the popup for the previous or the next page.
class UIScrollView_Rank : public ReuseScroller::BaseController<VantorRankUserInfo> {
public:
    void InitList() {}
    void SetPageCallback(std::function<void()> prev, std::function<void()> next) {
        requestPrevPage = std::move(prev);
        requestNextPage = std::move(next);
    }
    void SetRankInfo(std::vector<VantorRankUserInfo> rows) { SetCellData(std::move(rows)); }
    // The rows again with more appended: the cells are re-bound where the list stands.
    void UpdateRankInfo(std::vector<VantorRankUserInfo> rows) {
        cellData = std::move(rows);
        UpdateData();
    }

    void SetEmptyItemPrev() override {
        if (requestPrevPage) requestPrevPage();
    }
    void SetEmptyItemNext() override {
        if (requestNextPage) requestNextPage();
    }

    std::function<void()> requestPrevPage, requestNextPage;
};

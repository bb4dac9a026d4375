#include "game/ui/UIScrollView_Rank.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/UIReadout.h"

namespace {
const engine::Registration<UIScrollView_Rank> registration("UIScrollView_Rank", [](auto& f) {
    ReuseScroller::BaseController<VantorRankUserInfo>::RegisterFields(f);
});

// Scripts read the recycling at work: `expect PATH cells N` (cell widgets that exist), `shownCells`
// (those showing a row) and `items` (rows loaded).
const bool exposed = [] {
    using Read = std::optional<std::string>;
    auto expose = [](const char* field, int (*value)(const UIScrollView_Rank&)) {
        engine::ui::UIReadout::Expose(field, [value](engine::Node& n) -> Read {
            if (auto* list = n.GetComponent<UIScrollView_Rank>()) return std::to_string(value(*list));
            return std::nullopt;
        });
    };
    expose("cells", [](const UIScrollView_Rank& l) { return l.CellCount(); });
    expose("shownCells", [](const UIScrollView_Rank& l) { return l.ActiveCellCount(); });
    expose("items", [](const UIScrollView_Rank& l) { return static_cast<int>(l.CellData().size()); });
    return true;
}();
}  // namespace

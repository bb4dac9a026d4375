#pragma once
#include <list>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Templates.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/ui/BaseCell.h"

namespace ReuseScroller {

enum class Direction : int { Vertical = 0, Horizontal = 1 };

// Padding inside the content area, in canvas units.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// A recycling list on a scroll view: only the cells that fit the visible area plus activePadding
// on either side exist, whatever the number of items. A cell that scrolls out at one end moves to
// the other and is re-bound to the next item there, so scrolling only re-binds cells.
//
// Positions along the scroll axis are measured from the head of the content (its top for a
// vertical list, its left for a horizontal one, the other end with scrollReverse) and grow
// towards the tail. Cells past the end of the items stay, hidden, so a list that grows (a page
// loaded) shows its new items in them.
template <class T>
class BaseController : public engine::Component {
public:
    // Replaces the items and rebuilds the list from the head.
    void SetCellData(std::vector<T> data) {
        cellData = std::move(data);
        ReloadData(true);
    }
    const std::vector<T>& CellData() const { return cellData; }
    // Keeps the scroll position and re-binds the cells to the items (after items were appended).
    void UpdateData() { ReloadData(false); }

    virtual float GetCellSize(int index) {
        (void)index;
        return defaultCellSize;
    }
    // Scrolling ran past the first (last) item with most cells left empty.
    virtual void SetEmptyItemPrev() {}
    virtual void SetEmptyItemNext() {}

    int CellCount() const { return static_cast<int>(cells.size()); }
    int ActiveCellCount() const { return activeCellCount; }
    // The live cells from head to tail.
    std::vector<BaseCell<T>*> Cells() const {
        std::vector<BaseCell<T>*> out;
        for (const auto& c : cells)
            if (c) out.push_back(c.get());
        return out;
    }

    Direction scrollDirection = Direction::Vertical;
    bool scrollReverse = false;
    engine::TemplateRef cellObject;
    float defaultCellSize = 200;
    float spacing = 20;
    RectOffset contentPadding;
    float activePadding = 0;
    engine::Ref<engine::ui::RectTransform> rectTransform;
    engine::Ref<engine::ui::ScrollRect> scrollRect;
    engine::Vec2 scrollPosition{0, 0};
    std::list<engine::Ref<BaseCell<T>>> cells;
    int activeCellCount = 0;
    std::vector<T> cellData;

    template <class C>
    static void RegisterFields(engine::FieldSet<C>& f) {
        f.Field("scrollDirection", static_cast<Direction C::*>(&C::scrollDirection))
            .Field("scrollReverse", static_cast<bool C::*>(&C::scrollReverse))
            .Field("cellObject", static_cast<engine::TemplateRef C::*>(&C::cellObject))
            .Field("defaultCellSize", static_cast<float C::*>(&C::defaultCellSize))
            .Field("spacing", static_cast<float C::*>(&C::spacing))
            .Field("contentPadding", static_cast<RectOffset C::*>(&C::contentPadding))
            .Field("activePadding", static_cast<float C::*>(&C::activePadding))
            .Field("scrollRect", static_cast<engine::Ref<engine::ui::ScrollRect> C::*>(&C::scrollRect));
    }

protected:
    void Awake() override {
        if (!rectTransform) rectTransform = GetComponent<engine::ui::RectTransform>();
        if (!scrollRect) scrollRect = GetComponent<engine::ui::ScrollRect>();
        engine::ui::RectTransform* content = Content();
        if (!content) return;
        content->SetAnchors(HeadAnchorMin(), HeadAnchorMax());
        content->SetPivot(HeadPivot());
        content->SetAnchoredPosition({0, 0});
        content->SetSizeDelta({0, 0});
        engine::Ref<BaseController> self(this);
        scrollRect->onValueChanged.push_back([self](engine::Vec2 position) {
            if (BaseController* c = self.get()) c->OnScrolled(position);
        });
    }

private:
    int Axis() const { return scrollDirection == Direction::Vertical ? 1 : 0; }
    // Content coordinates of the axis run against head distances in a vertical list (y up) and
    // with them in a horizontal one (x right); scrollReverse turns both round.
    float Sign() const {
        float s = scrollDirection == Direction::Vertical ? -1.0f : 1.0f;
        return scrollReverse ? -s : s;
    }
    engine::Vec2 HeadAnchorMin() const {
        if (scrollDirection == Direction::Vertical)
            return scrollReverse ? engine::Vec2{0, 0} : engine::Vec2{0, 1};
        return scrollReverse ? engine::Vec2{1, 0} : engine::Vec2{0, 0};
    }
    engine::Vec2 HeadAnchorMax() const {
        if (scrollDirection == Direction::Vertical)
            return scrollReverse ? engine::Vec2{1, 0} : engine::Vec2{1, 1};
        return scrollReverse ? engine::Vec2{1, 1} : engine::Vec2{0, 1};
    }
    engine::Vec2 HeadPivot() const {
        if (scrollDirection == Direction::Vertical)
            return scrollReverse ? engine::Vec2{0.5f, 0} : engine::Vec2{0.5f, 1};
        return scrollReverse ? engine::Vec2{1, 0.5f} : engine::Vec2{0, 0.5f};
    }
    float HeadPadding() const {
        if (scrollDirection == Direction::Vertical)
            return static_cast<float>(scrollReverse ? contentPadding.bottom : contentPadding.top);
        return static_cast<float>(scrollReverse ? contentPadding.right : contentPadding.left);
    }
    float TailPadding() const {
        if (scrollDirection == Direction::Vertical)
            return static_cast<float>(scrollReverse ? contentPadding.top : contentPadding.bottom);
        return static_cast<float>(scrollReverse ? contentPadding.left : contentPadding.right);
    }

    engine::ui::RectTransform* Content() const { return scrollRect ? scrollRect->content.get() : nullptr; }
    float VisibleSize() const { return rectTransform ? rectTransform->size()[Axis()] : 0; }
    float ScrollOffset() const {
        engine::ui::RectTransform* content = Content();
        return content ? content->anchoredPosition()[Axis()] * -Sign() : 0;
    }
    float ActiveHeadEdge() const { return ScrollOffset() - activePadding; }
    float ActiveTailEdge() const { return ScrollOffset() + VisibleSize() + activePadding; }

    float Head(BaseCell<T>& cell) const { return cell.rectTransform()->anchoredPosition()[Axis()] * Sign(); }
    float Size(BaseCell<T>& cell) const { return cell.rectTransform()->size()[Axis()]; }
    float Tail(BaseCell<T>& cell) const { return Head(cell) + Size(cell); }
    void SetHead(BaseCell<T>& cell, float head) const {
        engine::Vec2 p = cell.rectTransform()->anchoredPosition();
        p[Axis()] = head * Sign();
        cell.rectTransform()->SetAnchoredPosition(p);
    }
    float CellsHeadEdge() const { return cells.empty() ? HeadPadding() : Head(*cells.front()); }
    float CellsTailEdge() const { return cells.empty() ? TailPadding() : Tail(*cells.back()); }

    void ReloadData(bool isReset) {
        engine::ui::RectTransform* content = Content();
        if (!content) return;
        const int count = static_cast<int>(cellData.size());
        float length = 0;
        for (int i = 0; i < count; ++i) length += GetCellSize(i);
        if (count > 1) length += spacing * static_cast<float>(count - 1);
        length += HeadPadding() + TailPadding();
        if (length <= VisibleSize()) length = VisibleSize();
        content->SetSizeWithCurrentAnchors(Axis(), length);

        if (!isReset) {
            UpdateCells();
            FillCells();
            // The content's new length gives the same place a new normalized position: the next
            // scroll is measured from there, or its direction would be misread.
            scrollPosition = scrollRect->normalizedPosition();
            return;
        }
        for (auto& cell : cells)
            if (cell) {
                cell->node().SetActive(false);
                engine::Destroy(&cell->node());
            }
        cells.clear();
        activeCellCount = 0;
        content->SetAnchoredPosition({0, 0});
        scrollPosition = HeadAnchorMin();
        scrollRect->StopMovement();
        scrollRect->SetNormalizedPosition(HeadAnchorMin());
        OnScrolled(HeadAnchorMin());
    }

    void OnScrolled(engine::Vec2 position) {
        ReuseCells(position - scrollPosition);
        FillCells();
        scrollPosition = position;
    }

    BaseCell<T>* CreateCell(int index) {
        engine::ui::RectTransform* content = Content();
        engine::Node* node = cellObject ? engine::Instantiate(cellObject.name, &content->node()) : nullptr;
        BaseCell<T>* cell = node ? node->GetComponent<BaseCell<T>>() : nullptr;
        if (!cell) {
            if (node) engine::Destroy(node);
            return nullptr;
        }
        engine::ui::RectTransform* rect = cell->rectTransform();
        rect->SetAnchors(HeadAnchorMin(), HeadAnchorMax());
        rect->SetPivot(HeadPivot());
        node->SetActive(false);
        UpdateCell(*cell, index);
        if (scrollDirection == Direction::Vertical)
            cell->SetOffsetHorizontal(static_cast<float>(contentPadding.left),
                                      static_cast<float>(contentPadding.right));
        else
            cell->SetOffsetVertical(static_cast<float>(contentPadding.top),
                                    static_cast<float>(contentPadding.bottom));
        SetHead(*cell, cells.empty() ? HeadPadding() : CellsTailEdge() + spacing);
        cells.emplace_back(cell);
        return cell;
    }

    void UpdateCell(BaseCell<T>& cell, int index) {
        cell.dataIndex = index;
        bool shown = cell.node().activeSelf();
        if (index < 0 || index >= static_cast<int>(cellData.size())) {
            if (shown) {
                cell.node().SetActive(false);
                --activeCellCount;
            }
            return;
        }
        cell.rectTransform()->SetSizeWithCurrentAnchors(Axis(), GetCellSize(index));
        cell.UpdateContent(cellData[static_cast<size_t>(index)]);
        if (!shown) {
            cell.node().SetActive(true);
            ++activeCellCount;
        }
    }

    void UpdateCells() {
        BaseCell<T>* previous = nullptr;
        for (auto& ref : cells) {
            BaseCell<T>* cell = ref.get();
            if (!cell) continue;
            if (!previous) {
                UpdateCell(*cell, cell->dataIndex);
            } else {
                UpdateCell(*cell, previous->dataIndex + 1);
                SetHead(*cell, Tail(*previous) + spacing);
            }
            previous = cell;
        }
    }

    void FillCells() {
        if (cells.empty() && !CreateCell(0)) return;
        // Bounded: each new cell moves the tail on by at least the spacing.
        for (int guard = 0; guard < kMaxCells && ActiveTailEdge() >= CellsTailEdge() + spacing; ++guard)
            if (!CreateCell(cells.back()->dataIndex + 1)) return;
    }

    void ReuseCells(engine::Vec2 delta) {
        if (cells.size() < 2) return;
        if (scrollReverse) delta = -delta;
        const bool vertical = scrollDirection == Direction::Vertical;
        const bool towardsTail = vertical ? delta.y < 0 : delta.x > 0;
        const bool towardsHead = vertical ? delta.y > 0 : delta.x < 0;
        for (int guard = 0; towardsTail && guard < kMaxMoves; ++guard) {
            if (ActiveHeadEdge() < CellsHeadEdge() + Size(*cells.front())) break;
            MoveCellFirstToLast();
        }
        for (int guard = 0; towardsHead && guard < kMaxMoves; ++guard) {
            if (ActiveTailEdge() > CellsTailEdge() - Size(*cells.back())) break;
            MoveCellLastToFirst();
        }
    }

    // More than 30 % of the cells empty: the list has run past its items.
    bool MostlyEmpty() const {
        return static_cast<float>(cells.size()) * 0.7f > static_cast<float>(activeCellCount);
    }

    void MoveCellFirstToLast() {
        engine::Ref<BaseCell<T>> moved = cells.front();
        cells.pop_front();
        BaseCell<T>& last = *cells.back();
        UpdateCell(*moved, last.dataIndex + 1);
        SetHead(*moved, Tail(last) + spacing);
        cells.push_back(moved);
        if (scrollDirection == Direction::Vertical &&
            last.dataIndex >= static_cast<int>(cellData.size()) - 1 && MostlyEmpty())
            SetEmptyItemNext();
    }

    void MoveCellLastToFirst() {
        engine::Ref<BaseCell<T>> moved = cells.back();
        cells.pop_back();
        BaseCell<T>& first = *cells.front();
        UpdateCell(*moved, first.dataIndex - 1);
        SetHead(*moved, Head(first) - spacing - Size(*moved));
        cells.push_front(moved);
        if (scrollDirection == Direction::Vertical && first.dataIndex <= 0 && MostlyEmpty())
            SetEmptyItemPrev();
    }

    static constexpr int kMaxCells = 512;
    static constexpr int kMaxMoves = 100000;
};

}  // namespace ReuseScroller

namespace engine {
// Padding is written [left, right, top, bottom].
template <>
struct FieldTraits<ReuseScroller::RectOffset> {
    static bool Load(const Json& j, ReuseScroller::RectOffset& o, LoadContext& c, const std::string& m) {
        if (!j.is_array() || j.size() != 4) return c.Fail(m, "expected [left, right, top, bottom]"), false;
        for (const auto& v : j)
            if (!v.is_number_integer()) return c.Fail(m, "expected whole numbers"), false;
        o = {j[0].get<int>(), j[1].get<int>(), j[2].get<int>(), j[3].get<int>()};
        return true;
    }
};
}  // namespace engine

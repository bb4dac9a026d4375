#include "engine/physics/MovingList.h"

#include <bit>

namespace engine::physics {
namespace {
bool Before(const MovingList::Entry& a, const MovingList::Entry& b) {
    // Ties by slot keep the order independent of how the list was sorted.
    return a.bounds.min.x < b.bounds.min.x || (a.bounds.min.x == b.bounds.min.x && a.slot < b.slot);
}
int LayerOf(uint32_t layerBit) {
    return std::countr_zero(layerBit | 0x80000000u);
}
}  // namespace

void MovingList::Build(const std::vector<BroadphaseGrid::Item>& items) {
    // The last build's entries give the order to start from (slots renumbered since only cost a
    // longer sort).
    previous.swap(entries);
    entries.clear();
    wide.clear();
    float widest = 0;
    uint32_t present = 0;
    size_t narrow = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const BroadphaseGrid::Item& it = items[i];
        const float width = it.bounds.max.x - it.bounds.min.x;
        present |= it.layerBit;
        if (width > kWide) {
            wide.push_back({it.bounds, it.slot, it.layerBit, LayerOf(it.layerBit)});
            continue;
        }
        widest = std::max(widest, width);
        const size_t slot = static_cast<size_t>(it.slot);
        if (slot >= place.size()) place.resize(slot + 1, -1);
        place[slot] = static_cast<int>(i);
        ++narrow;
    }
    maxWidth = widest;
    layers = present;
    entries.resize(narrow);
    Entry* const out = entries.data();
    int* const at = place.data();
    const size_t places = place.size();
    size_t filled = 0;
    auto take = [&](int slot) {
        if (static_cast<size_t>(slot) >= places) return;
        int& index = at[static_cast<size_t>(slot)];
        if (index < 0) return;
        const BroadphaseGrid::Item& it = items[static_cast<size_t>(index)];
        out[filled++] = {it.bounds, it.slot, it.layerBit, LayerOf(it.layerBit)};
        index = -1;
    };
    for (const Entry& e : previous) take(e.slot);
    if (filled < narrow)
        for (const BroadphaseGrid::Item& it : items) take(it.slot);
    // Insertion sort while the order is nearly right; a shuffled list goes to the full sort.
    const size_t budget = 8 * entries.size() + 64;
    size_t shifts = 0;
    bool sorted = true;
    for (size_t i = 1; i < entries.size() && sorted; ++i) {
        if (!Before(entries[i], entries[i - 1])) continue;
        const Entry e = entries[i];
        size_t j = i;
        for (; j > 0 && Before(e, entries[j - 1]); --j) entries[j] = entries[j - 1];
        entries[j] = e;
        shifts += i - j;
        sorted = shifts <= budget;
    }
    if (!sorted) std::sort(entries.begin(), entries.end(), Before);
}

}  // namespace engine::physics

#include "engine/physics/MovingList.h"

#include <bit>

namespace engine::physics {
namespace {
bool Before(const MovingList::Entry& a, const MovingList::Entry& b) {
    // Ties by slot keep the order independent of how the list was sorted.
    return a.bounds.min.x < b.bounds.min.x || (a.bounds.min.x == b.bounds.min.x && a.slot < b.slot);
}
}  // namespace

void MovingList::Begin() {
    ++build;
    fresh.clear();
    wide.clear();
    maxWidth = 0;
    layers = 0;
}

void MovingList::SetRarely(int slot, const Aabb2& bounds, uint32_t layerBit) {
    layers |= layerBit;
    const float width = bounds.max.x - bounds.min.x;
    if (width > kWide) {
        wide.push_back({bounds, slot, layerBit, LayerOf(layerBit)});
        return;
    }
    maxWidth = std::max(maxWidth, width);
    const size_t s = static_cast<size_t>(slot);
    if (s >= items.size()) items.resize(s + 1);
    SlotItem& it = items[s];
    it.entry = {bounds, slot, layerBit, LayerOf(layerBit)};
    it.setIn = build;
    if (it.listedIn != finished || finished == 0) fresh.push_back(slot);
}

void MovingList::Finish() {
    previous.swap(entries);
    entries.resize(previous.size() + fresh.size());
    Entry* const out = entries.data();
    size_t filled = 0;
    SlotItem* const at = items.data();
    const size_t count = items.size();
    for (const Entry& e : previous) {
        const size_t s = static_cast<size_t>(e.slot);
        if (s >= count || at[s].setIn != build || at[s].listedIn == build) continue;
        at[s].listedIn = build;
        out[filled++] = at[s].entry;
    }
    for (int slot : fresh) {
        SlotItem& it = at[static_cast<size_t>(slot)];
        if (it.setIn != build || it.listedIn == build) continue;
        it.listedIn = build;
        out[filled++] = it.entry;
    }
    entries.resize(filled);
    finished = build;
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

#include "engine/physics/MovingList.h"

namespace engine::physics {
namespace {
bool Before(const MovingList::Entry& a, const MovingList::Entry& b) {
    // Ties by slot keep the order independent of how the list was sorted.
    return a.bounds.min.x < b.bounds.min.x || (a.bounds.min.x == b.bounds.min.x && a.slot < b.slot);
}

// Insertion sort while the order is nearly right; a shuffled list goes to the full sort.
void Sort(std::vector<MovingList::Entry>& entries) {
    const size_t budget = 8 * entries.size() + 64;
    size_t shifts = 0;
    for (size_t i = 1; i < entries.size(); ++i) {
        if (!Before(entries[i], entries[i - 1])) continue;
        const MovingList::Entry e = entries[i];
        size_t j = i;
        for (; j > 0 && Before(e, entries[j - 1]); --j) entries[j] = entries[j - 1];
        entries[j] = e;
        shifts += i - j;
        if (shifts > budget) {
            std::sort(entries.begin(), entries.end(), Before);
            return;
        }
    }
}
}  // namespace

void MovingList::Begin() {
    ++build;
    fresh.clear();
    wide.clear();
    layers = 0;
}

void MovingList::SetRarely(int slot, const Aabb2& bounds, uint32_t layerBit) {
    const float width = bounds.max.x - bounds.min.x;
    if (width > kWide) {
        layers |= layerBit;
        wide.push_back({bounds, slot, layerBit, LayerOf(layerBit)});
        return;
    }
    const size_t s = static_cast<size_t>(slot);
    if (s >= items.size()) items.resize(s + 1);
    SlotItem& it = items[s];
    it.entry = {bounds, slot, layerBit, LayerOf(layerBit)};
    it.setIn = build;
    if (it.listedIn != finished || finished == 0) fresh.push_back(slot);
}

void MovingList::Finish() {
    // Every member starts from its place in the last lists, in whatever list its layer now says.
    const uint32_t before = listed;
    for (uint32_t todo = before; todo; todo &= todo - 1) {
        Layer& l = byLayer[static_cast<size_t>(std::countr_zero(todo))];
        l.previous.swap(l.entries);
        l.entries.clear();
    }
    uint32_t touched = before;
    SlotItem* const at = items.data();
    const size_t count = items.size();
    auto place = [&](SlotItem& it) {
        it.listedIn = build;
        touched |= it.entry.layerBit;
        byLayer[static_cast<size_t>(it.entry.layer)].entries.push_back(it.entry);
    };
    for (uint32_t todo = before; todo; todo &= todo - 1)
        for (const Entry& e : byLayer[static_cast<size_t>(std::countr_zero(todo))].previous) {
            const size_t s = static_cast<size_t>(e.slot);
            if (s < count && at[s].setIn == build && at[s].listedIn != build) place(at[s]);
        }
    for (int slot : fresh) {
        SlotItem& it = at[static_cast<size_t>(slot)];
        if (it.setIn == build && it.listedIn != build) place(it);
    }
    listed = 0;
    for (uint32_t todo = touched; todo; todo &= todo - 1) {
        const int layer = std::countr_zero(todo);
        Layer& l = byLayer[static_cast<size_t>(layer)];
        if (l.entries.empty()) continue;
        listed |= 1u << layer;
        float widest = 0;
        for (const Entry& e : l.entries) widest = std::max(widest, e.bounds.max.x - e.bounds.min.x);
        l.maxWidth = widest;
        Sort(l.entries);
    }
    layers |= listed;
    finished = build;
}

}  // namespace engine::physics

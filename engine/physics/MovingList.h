#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/physics/BroadphaseGrid.h"

namespace engine::physics {

// The colliders that move, kept sorted by the left edge of their bounds so that an area query is a
// binary search and a short scan. Rebuilt every step from the last step's order, which an insertion
// sort mends in about one pass while things move a little; cheap for the few hundred movers of a match.
class MovingList {
public:
    static constexpr float kWide = 4.0f;

    // Rebuilding: Begin, Set for every mover of this step (each slot once), Finish. The list starts
    // from the last build's order, which an insertion sort mends in about one pass. Begin may be
    // called again before Finish to start over.
    void Begin();
    void Set(int slot, const Aabb2& bounds, uint32_t layerBit);
    void Finish();
    // Calls VISIT(slot) once for every item whose layers meet MASK and whose bounds meet AREA.
    template <class F>
    void Query(const Aabb2& area, uint32_t mask, F&& visit) const;
    // Calls VISIT(slotA, slotB) once for every two items whose bounds, grown by MARGIN, meet and
    // whose layers are not kept apart by IGNORE (per layer, the bits of the layers it ignores).
    template <class F>
    void ForEachPair(float margin, const uint32_t* ignore, F&& visit) const;
    // Calls VISIT(slot) once for every item whose layers meet MASK and whose bounds meet the ground
    // track of ORIGIN + t * DIR for t in [0, MAXT] (MAXT may be infinite).
    template <class F>
    void Trace(const Vec2& origin, const Vec2& dir, float maxT, uint32_t mask, F&& visit) const;

    struct Entry {
        Aabb2 bounds;
        int slot;
        uint32_t layerBit;
        int layer;
    };
    static int LayerOf(uint32_t layerBit) { return std::countr_zero(layerBit | 0x80000000u); }

private:
    void SetRarely(int slot, const Aabb2& bounds, uint32_t layerBit);

    // What Set said of a slot, and when it was last in the list.
    struct SlotItem {
        Entry entry;
        uint32_t setIn = 0;   // the build that set it
        uint32_t listedIn = 0;  // the last build that placed it in entries
    };

    std::vector<Entry> entries;  // by bounds.min.x
    std::vector<Entry> wide;     // wider than kWide along x (long sweeps, teleports): always scanned
    float maxWidth = 0;          // widest entry along x: how far left of an area a match may start
    uint32_t layers = 0;         // every layer bit present
    std::vector<SlotItem> items;  // by slot
    std::vector<int> fresh;       // slots set in this build that the last list did not hold
    std::vector<Entry> previous;  // the last build's entries (scratch)
    uint32_t build = 0, finished = 0;
};

inline void MovingList::Set(int slot, const Aabb2& bounds, uint32_t layerBit) {
    const size_t s = static_cast<size_t>(slot);
    const float width = bounds.max.x - bounds.min.x;
    if (width > kWide || s >= items.size() || items[s].listedIn != finished || finished == 0) {
        SetRarely(slot, bounds, layerBit);
        return;
    }
    // The common case: a member of the last list, narrow as before.
    layers |= layerBit;
    maxWidth = width > maxWidth ? width : maxWidth;
    SlotItem& it = items[s];
    it.entry = {bounds, slot, layerBit, LayerOf(layerBit)};
    it.setIn = build;
}

template <class F>
void MovingList::Query(const Aabb2& area, uint32_t mask, F&& visit) const {
    if (!(layers & mask)) return;
    for (const Entry& e : wide)
        if ((e.layerBit & mask) && e.bounds.Overlaps(area)) visit(e.slot);
    if (entries.empty()) return;
    const float from = area.min.x - maxWidth;
    const Entry* const end = entries.data() + entries.size();
    const Entry* it = std::lower_bound(entries.data(), end, from,
                                       [](const Entry& e, float x) { return e.bounds.min.x < x; });
    for (; it != end && it->bounds.min.x <= area.max.x; ++it)
        if ((it->layerBit & mask) && it->bounds.Overlaps(area)) visit(it->slot);
}

template <class F>
void MovingList::ForEachPair(float margin, const uint32_t* ignore, F&& visit) const {
    const Entry* const e = entries.data();
    const size_t n = entries.size();
    for (size_t a = 0; a < n; ++a) {
        const uint32_t meets = ~ignore[e[a].layer];
        if (!(meets & layers)) continue;
        const Aabb2 area = e[a].bounds.Expanded(margin);
        for (size_t b = a + 1; b < n && e[b].bounds.min.x <= area.max.x; ++b)
            if ((e[b].layerBit & meets) && e[b].bounds.Overlaps(area)) visit(e[a].slot, e[b].slot);
    }
    for (size_t a = 0; a < wide.size(); ++a) {
        const uint32_t meets = ~ignore[wide[a].layer];
        const Aabb2 area = wide[a].bounds.Expanded(margin);
        for (size_t b = a + 1; b < wide.size(); ++b)
            if ((wide[b].layerBit & meets) && wide[b].bounds.Overlaps(area)) visit(wide[a].slot, wide[b].slot);
        // Against the sorted ones: only those that start within reach along x.
        const Entry* const end = e + n;
        const Entry* it = std::lower_bound(e, end, area.min.x - maxWidth,
                                           [](const Entry& x, float v) { return x.bounds.min.x < v; });
        for (; it != end && it->bounds.min.x <= area.max.x; ++it)
            if ((it->layerBit & meets) && it->bounds.Overlaps(area)) visit(wide[a].slot, it->slot);
    }
}

template <class F>
void MovingList::Trace(const Vec2& o, const Vec2& d, float maxT, uint32_t mask, F&& visit) const {
    if (!(layers & mask)) return;
    auto test = [&](const Entry& e) {
        if (!(e.layerBit & mask)) return;
        // The ground track against the bounds (slab test).
        float t0 = 0, t1 = maxT;
        const float po[2] = {o.x, o.y}, pd[2] = {d.x, d.y};
        const float lo[2] = {e.bounds.min.x, e.bounds.min.y}, hi[2] = {e.bounds.max.x, e.bounds.max.y};
        bool meets = true;
        for (int i = 0; i < 2 && meets; ++i) {
            if (pd[i] == 0) {
                meets = po[i] >= lo[i] && po[i] <= hi[i];
                continue;
            }
            float a = (lo[i] - po[i]) / pd[i], b = (hi[i] - po[i]) / pd[i];
            if (a > b) std::swap(a, b);
            t0 = a > t0 ? a : t0;
            t1 = b < t1 ? b : t1;
            meets = t0 <= t1;
        }
        if (meets) visit(e.slot);
    };
    for (const Entry& e : wide) test(e);
    for (const Entry& e : entries) test(e);
}

}  // namespace engine::physics

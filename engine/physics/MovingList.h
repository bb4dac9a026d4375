#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/physics/Geometry.h"

namespace engine::physics {

// The colliders that move, one list per layer, each kept sorted by a key (the left edge of the
// bounds when the list was built) so that an area query is a binary search and a short scan in
// the lists of the layers asked for, and the pair search sweeps only lists whose layers meet.
// Rebuilt every step from the last step's order, which an insertion sort mends in about one pass
// while things move a little; cheap for the few hundred movers of a match.
//
// Between builds, Refresh keeps the lists truthful for queries: an entry whose collider moved a
// little takes its new bounds in place (its key stays, and the list's reach grows to cover it);
// one that jumped or changed layer gets a stray entry in the wide list until the next build.
class MovingList {
public:
    static constexpr float kWide = 4.0f;
    // How far left of its key an entry may be refreshed in place; further, it becomes a stray.
    static constexpr float kRefreshReach = 1.0f;

    struct Entry {
        Aabb2 bounds;
        float key;  // where the entry sorts: bounds.min.x when the lists were built
        int slot;
        uint32_t layerBit;
    };
    static int LayerOf(uint32_t layerBit) { return std::countr_zero(layerBit | 0x80000000u); }

    // Rebuilding: Begin, Set for every mover of this step (each slot once), Finish.
    void Begin();
    void Set(int slot, const Aabb2& bounds, uint32_t layerBit);
    void Finish();
    // Between builds: SLOT now has BOUNDS on layer LAYERBIT, whether it was listed or not. An entry
    // it had under another layer or elsewhere stays, as a candidate that queries turn down.
    void Refresh(int slot, const Aabb2& bounds, uint32_t layerBit);
    // The entry that stands for SLOT now (after any Refresh), or nullptr.
    const Entry* Find(int slot) const;

    // Calls VISIT(slot) for every entry whose layers meet MASK and whose bounds meet AREA (a slot
    // with a stray entry may come twice).
    template <class F>
    void Query(const Aabb2& area, uint32_t mask, F&& visit) const;
    // Calls VISIT(slotA, slotB) once for every two entries whose bounds, grown by MARGIN, meet and
    // whose layers are not kept apart by IGNORE (per layer, the bits of the layers it ignores).
    template <class F>
    void ForEachPair(float margin, const uint32_t* ignore, F&& visit) const;
    // Calls VISIT(slot) for every entry whose layers meet MASK and whose bounds meet the ground
    // track of ORIGIN + t * DIR for t in [0, MAXT] (MAXT may be infinite).
    template <class F>
    void Trace(const Vec2& origin, const Vec2& dir, float maxT, uint32_t mask, F&& visit) const;

    // Breaks of the lists' own order and bookkeeping, one line each.
    void Check(std::vector<std::string>& problems) const;

private:
    void SetRarely(int slot, const Aabb2& bounds, uint32_t layerBit);
    // Calls VISIT(slot) for the entries of LIST whose bounds meet AREA.
    template <class F>
    static void Scan(const std::vector<Entry>& list, float maxRight, float reachLeft, const Aabb2& area,
                     F&& visit);

    // What Set said of a slot, where it was listed, and where its entry stands now.
    struct SlotItem {
        Entry entry;
        uint32_t setIn = 0;     // the build that set it
        uint32_t listedIn = 0;  // the last build that placed it in a layer list
        uint32_t foundIn = 0;   // the build for which AT and INWIDE tell where its entry stands
        int at = 0;
        bool inWide = false;
    };
    struct Layer {
        std::vector<Entry> entries;   // by key, then slot
        std::vector<Entry> previous;  // the last build's entries (scratch)
        float maxRight = 0;           // how far right of its key an entry reaches, at most
        float reachLeft = 0;          // how far left of its key an entry reaches, at most
    };

    std::array<Layer, 32> byLayer;
    uint32_t layers = 0;          // every layer bit present, wide entries included
    uint32_t listed = 0;          // layers whose lists are not empty
    std::vector<Entry> wide;      // wider than kWide (long sweeps, teleports) and strays: always scanned
    std::vector<SlotItem> items;  // by slot
    std::vector<int> fresh;       // slots set in this build that the last lists did not hold
    uint32_t build = 0, finished = 0;
};

inline void MovingList::Set(int slot, const Aabb2& bounds, uint32_t layerBit) {
    const size_t s = static_cast<size_t>(slot);
    const float width = bounds.max.x - bounds.min.x;
    if (width > kWide || s >= items.size() || items[s].listedIn != finished || finished == 0) {
        SetRarely(slot, bounds, layerBit);
        return;
    }
    // The common case: a member of the last lists, narrow as before.
    SlotItem& it = items[s];
    it.entry = {bounds, bounds.min.x, slot, layerBit};
    it.setIn = build;
}

template <class F>
void MovingList::Scan(const std::vector<Entry>& list, float maxRight, float reachLeft, const Aabb2& area,
                      F&& visit) {
    const Entry* const end = list.data() + list.size();
    const Entry* it = std::lower_bound(list.data(), end, area.min.x - maxRight,
                                       [](const Entry& e, float x) { return e.key < x; });
    const float last = area.max.x + reachLeft;
    for (; it != end && it->key <= last; ++it)
        if (it->bounds.Overlaps(area)) visit(it->slot);
}

template <class F>
void MovingList::Query(const Aabb2& area, uint32_t mask, F&& visit) const {
    if (!(layers & mask)) return;
    for (const Entry& e : wide)
        if ((e.layerBit & mask) && e.bounds.Overlaps(area)) visit(e.slot);
    for (uint32_t todo = listed & mask; todo; todo &= todo - 1) {
        const Layer& l = byLayer[static_cast<size_t>(std::countr_zero(todo))];
        Scan(l.entries, l.maxRight, l.reachLeft, area, visit);
    }
}

template <class F>
void MovingList::ForEachPair(float margin, const uint32_t* ignore, F&& visit) const {
    for (uint32_t outer = listed; outer; outer &= outer - 1) {
        const int la = std::countr_zero(outer);
        const Layer& a = byLayer[static_cast<size_t>(la)];
        const Entry* const ea = a.entries.data();
        const size_t na = a.entries.size();
        const uint32_t meets = ~ignore[la];
        if (meets & (1u << la)) {
            // Within the layer: one sweep along the keys, each pair once.
            for (size_t i = 0; i < na; ++i) {
                const Aabb2 area = ea[i].bounds.Expanded(margin);
                const float last = area.max.x + a.reachLeft;
                for (size_t j = i + 1; j < na && ea[j].key <= last; ++j)
                    if (ea[j].bounds.Overlaps(area)) visit(ea[i].slot, ea[j].slot);
            }
        }
        // Against the later layers it meets: both lists are sorted, so where a match may start in
        // the other one only moves forward.
        const uint32_t later = listed & meets & ~((2u << la) - 1);
        for (uint32_t inner = later; inner; inner &= inner - 1) {
            const Layer& b = byLayer[static_cast<size_t>(std::countr_zero(inner))];
            const Entry* const eb = b.entries.data();
            const size_t nb = b.entries.size();
            size_t from = 0;
            for (size_t i = 0; i < na; ++i) {
                const Aabb2 area = ea[i].bounds.Expanded(margin);
                const float left = ea[i].key - a.reachLeft - margin - b.maxRight;
                while (from < nb && eb[from].key < left) ++from;
                const float last = area.max.x + b.reachLeft;
                for (size_t j = from; j < nb && eb[j].key <= last; ++j)
                    if (eb[j].bounds.Overlaps(area)) visit(ea[i].slot, eb[j].slot);
            }
        }
    }
    for (size_t a = 0; a < wide.size(); ++a) {
        const uint32_t meets = ~ignore[LayerOf(wide[a].layerBit)];
        const Aabb2 area = wide[a].bounds.Expanded(margin);
        for (size_t b = a + 1; b < wide.size(); ++b)
            if ((wide[b].layerBit & meets) && wide[b].bounds.Overlaps(area))
                visit(wide[a].slot, wide[b].slot);
        for (uint32_t todo = listed & meets; todo; todo &= todo - 1) {
            const Layer& l = byLayer[static_cast<size_t>(std::countr_zero(todo))];
            Scan(l.entries, l.maxRight, l.reachLeft, area, [&](int slot) { visit(wide[a].slot, slot); });
        }
    }
}

template <class F>
void MovingList::Trace(const Vec2& o, const Vec2& d, float maxT, uint32_t mask, F&& visit) const {
    if (!(layers & mask)) return;
    auto test = [&](const Entry& e) {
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
    for (const Entry& e : wide)
        if (e.layerBit & mask) test(e);
    for (uint32_t todo = listed & mask; todo; todo &= todo - 1)
        for (const Entry& e : byLayer[static_cast<size_t>(std::countr_zero(todo))].entries) test(e);
}

}  // namespace engine::physics

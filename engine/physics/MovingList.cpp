/*
 * Rebuilds and patches the sorted lists of moving bounds, and tells where a slot's entry stands.
 * Build numbers stamped on the slots replace clearing: a stamp that equals the current number is
 * valid, an older one is stale. Begin opens a build, SetRarely takes the slots that need more than
 * an update in place, and Finish carries the last order over, sorts it and records positions.
 * Refresh and Find rely on those positions until the next build.
 */
#include "engine/physics/MovingList.h"

namespace engine::physics {
namespace {
bool Before(const MovingList::Entry& a, const MovingList::Entry& b) {
    // Ties by slot keep the order independent of how the list was sorted.
    return a.key < b.key || (a.key == b.key && a.slot < b.slot);
}

// Insertion sort while the order is nearly right; a shuffled list goes to the full sort.
void Sort(std::vector<MovingList::Entry>& entries) {
    // The shifts allowed grow with the list: 100 entries may cost 864 before the full sort takes
    // over.
    const size_t budget = 8 * entries.size() + 64;
    size_t shifts = 0;
    for (size_t i = 1; i < entries.size(); ++i) {
        if (!Before(entries[i], entries[i - 1])) continue;
        const MovingList::Entry e = entries[i];
        size_t j = i;
        for (; j > 0 && Before(e, entries[j - 1]); --j) entries[j] = entries[j - 1];
        entries[j] = e;
        shifts += i - j;
        // Tested after the lifted entry is back in place, so the full sort starts from a list that
        // holds every entry once.
        if (shifts > budget) {
            std::sort(entries.begin(), entries.end(), Before);
            return;
        }
    }
}
}  // namespace

void MovingList::Begin() {
    // The new number makes every setIn stamp stale at once. The layer lists stay filled, because
    // Finish takes its starting order from them.
    ++build;
    fresh.clear();
    wide.clear();
    layers = 0;
}

void MovingList::SetRarely(int slot, const Aabb2& bounds, uint32_t layerBit) {
    const size_t s = static_cast<size_t>(slot);
    if (s >= items.size()) items.resize(s + 1);
    SlotItem& it = items[s];
    const float width = bounds.max.x - bounds.min.x;
    // A wide slot leaves setIn alone, so Finish drops its old list entry instead of placing it a
    // second time.
    if (width > kWide) {
        layers |= layerBit;
        wide.push_back({bounds, bounds.min.x, slot, layerBit});
        it.foundIn = build;
        it.at = static_cast<int>(wide.size()) - 1;
        it.inWide = true;
        return;
    }
    it.entry = {bounds, bounds.min.x, slot, layerBit};
    it.setIn = build;
    // Finish meets members of the last lists by walking those lists; any other slot must be queued
    // here. Before the first build listedIn and finished are both 0, hence the second test.
    if (it.listedIn != finished || finished == 0) fresh.push_back(slot);
}

void MovingList::Finish() {
    // Every member starts from its place in the last lists, in whatever list its layer now says.
    const uint32_t before = listed;
    // Clearing the lowest set bit visits the set layers in turn: 0b10100 gives 2, then 4. All
    // lists are swapped out before any entry is placed, since a slot that changed layer may land
    // in a list whose turn would come later.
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
        byLayer[static_cast<size_t>(LayerOf(it.entry.layerBit))].entries.push_back(it.entry);
    };
    for (uint32_t todo = before; todo; todo &= todo - 1)
        for (const Entry& e : byLayer[static_cast<size_t>(std::countr_zero(todo))].previous) {
            const size_t s = static_cast<size_t>(e.slot);
            // Slots not set in this build fall out here, and the listedIn test keeps a slot from
            // being placed twice.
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
        // Keys are fresh left edges, so nothing reaches left of them, and the reach to the right
        // is simply the widest entry. A layer that has just emptied is reset too and stays out of
        // the listed mask.
        l.reachLeft = 0;
        l.maxRight = 0;
        if (l.entries.empty()) continue;
        listed |= 1u << layer;
        float widest = 0;
        for (const Entry& e : l.entries) widest = std::max(widest, e.bounds.max.x - e.bounds.min.x);
        l.maxRight = widest;
        Sort(l.entries);
        // Where each entry stands, for Refresh and Find.
        for (size_t i = 0; i < l.entries.size(); ++i) {
            SlotItem& it = at[static_cast<size_t>(l.entries[i].slot)];
            it.foundIn = build;
            it.at = static_cast<int>(i);
            it.inWide = false;
        }
    }
    layers |= listed;
    finished = build;
}

void MovingList::Refresh(int slot, const Aabb2& bounds, uint32_t layerBit) {
    const size_t s = static_cast<size_t>(slot);
    if (s >= items.size()) items.resize(s + 1);
    SlotItem& it = items[s];
    if (it.foundIn == finished) {
        const size_t i = static_cast<size_t>(it.at);
        if (it.inWide) {
            Entry& e = wide[i];
            if (e.layerBit == layerBit) {
                e.bounds = bounds;  // the wide entries are looked at whole
                return;
            }
        } else {
            Layer& l = byLayer[static_cast<size_t>(LayerOf(layerBit))];
            // The index was recorded for the slot's old layer. After a layer change this list
            // holds another slot there, or none, and the slot falls through to a stray.
            if (i < l.entries.size() && l.entries[i].slot == slot) {
                Entry& e = l.entries[i];
                // Both reaches are measured from the old key. With key 10, bounds from 9.5 to 11
                // give 0.5 and 1 and stay; a left edge at 8.5 gives 1.5 and makes a stray.
                const float left = e.key - bounds.min.x, right = bounds.max.x - e.key;
                if (left <= kRefreshReach && right <= kWide) {
                    e.bounds = bounds;
                    // The limits only grow between builds, as another entry may still need the
                    // larger value; lowering them would make scans miss it.
                    l.reachLeft = std::max(l.reachLeft, left);
                    l.maxRight = std::max(l.maxRight, right);
                    return;
                }
            }
        }
    }
    // New since the build, settled in the still grid, on another layer or far from its place.
    layers |= layerBit;
    // Pointing the slot at its stray makes Find return the new bounds and lets the next Refresh
    // update the stray instead of adding another.
    wide.push_back({bounds, bounds.min.x, slot, layerBit});
    it.foundIn = finished;
    it.at = static_cast<int>(wide.size()) - 1;
    it.inWide = true;
}

// The pointer goes into a vector, so a later Refresh that adds a stray, or a rebuild, may
// invalidate it.
const MovingList::Entry* MovingList::Find(int slot) const {
    const size_t s = static_cast<size_t>(slot);
    if (s >= items.size() || items[s].foundIn != finished) return nullptr;
    const SlotItem& it = items[s];
    const size_t i = static_cast<size_t>(it.at);
    if (it.inWide) return i < wide.size() && wide[i].slot == slot ? &wide[i] : nullptr;
    const Layer& l = byLayer[static_cast<size_t>(LayerOf(it.entry.layerBit))];
    return i < l.entries.size() && l.entries[i].slot == slot ? &l.entries[i] : nullptr;
}

void MovingList::Check(std::vector<std::string>& problems) const {
    auto problem = [&](const std::string& what, int slot) {
        problems.push_back("moving list: " + what + " (slot " + std::to_string(slot) + ")");
    };
    uint32_t nonEmpty = 0;
    for (int layer = 0; layer < 32; ++layer) {
        const Layer& l = byLayer[static_cast<size_t>(layer)];
        if (!(listed & (1u << layer))) {
            if (!l.entries.empty() && finished != 0)
                problem("layer " + std::to_string(layer) + " has entries but is not marked listed",
                        l.entries[0].slot);
            continue;
        }
        if (!l.entries.empty()) nonEmpty |= 1u << layer;
        for (size_t i = 0; i < l.entries.size(); ++i) {
            const Entry& e = l.entries[i];
            if (e.layerBit != 1u << layer)
                problem("an entry of layer " + std::to_string(layer) + " has another layer", e.slot);
            // The order is strict, so the same slot listed twice with one key is reported as well.
            if (i > 0 && !Before(l.entries[i - 1], e))
                problem("layer " + std::to_string(layer) + " is out of order", e.slot);
            // Compared without tolerance, since Refresh stores the result of this same
            // subtraction.
            if (e.key - e.bounds.min.x > l.reachLeft)
                problem("an entry reaches further left than its list knows", e.slot);
            if (e.bounds.max.x - e.key > l.maxRight)
                problem("an entry reaches further right than its list knows", e.slot);
        }
    }
    if (nonEmpty != listed) problems.push_back("moving list: a layer marked listed is empty");
    // Query and Trace return early when the layer bits miss the mask, so a missing bit would hide
    // entries.
    if ((layers & listed) != listed)
        problems.push_back("moving list: a listed layer is missing from the layer bits");
    for (const Entry& e : wide)
        if (!(layers & e.layerBit)) problem("a wide entry's layer is missing from the layer bits", e.slot);
    for (size_t s = 0; s < items.size(); ++s) {
        const SlotItem& it = items[s];
        // Slots whose position belongs to an older build have no entry now and are skipped.
        if (it.foundIn != finished) continue;
        if (!Find(static_cast<int>(s)))
            problem("the place kept for a slot holds another slot", static_cast<int>(s));
    }
}

}  // namespace engine::physics

#include "engine/physics/MovingList.h"

namespace engine::physics {

void MovingList::Build(const std::vector<BroadphaseGrid::Item>& items) {
    entries.clear();
    wide.clear();
    maxWidth = 0;
    layers = 0;
    for (const BroadphaseGrid::Item& it : items) {
        const float width = it.bounds.max.x - it.bounds.min.x;
        layers |= it.layerBit;
        if (width > kWide) {
            wide.push_back({it.bounds, it.slot, it.layerBit});
            continue;
        }
        entries.push_back({it.bounds, it.slot, it.layerBit});
        maxWidth = std::max(maxWidth, width);
    }
    // Ties by slot keep the order independent of the sort's whims.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.bounds.min.x < b.bounds.min.x || (a.bounds.min.x == b.bounds.min.x && a.slot < b.slot);
    });
}

}  // namespace engine::physics

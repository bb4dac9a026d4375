/*
 * Builds the grid that answers which items lie near an area or a ray. Build first measures the
 * ordinary items and picks the cell size, then counts the entries per cell, turns the counts into
 * offsets and copies each item into every cell it covers. Items with a large ground area go to a
 * separate list instead. Each build replaces the previous contents but reuses the arrays' memory.
 */
#include "engine/physics/BroadphaseGrid.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {
namespace {
constexpr int kMaxCellsPerSide = 64;
constexpr int kLargeItemCells = 64;  // items covering more cells than this go to the large list
}  // namespace

void BroadphaseGrid::Build(const std::vector<Item>& items, float cellSize) {
    large.clear();
    layers = 0;
    nx = nz = 0;
    if (items.empty()) return;
    // Bounds of the ordinary items; large ones would stretch the grid for nothing.
    Aabb2 world{Vec2(3.4e38f), Vec2(-3.4e38f)};
    const float bigArea = cellSize * cellSize * kLargeItemCells;
    for (const Item& it : items) {
        const Vec2 ext = it.bounds.max - it.bounds.min;
        if (ext.x * ext.y > bigArea) continue;
        world = world.Union(it.bounds);
    }
    // The bounds are still inverted, so every item was large. nx stays 0, which tells queries to
    // skip the cells.
    if (world.min.x > world.max.x) {
        for (const Item& it : items) large.push_back({it.bounds, it.slot, it.layerBit});
        return;
    }
    cell = cellSize;
    const Vec2 ext = world.max - world.min;
    // Cells grow when the area is wide: 512 units across gives 512 / 64 = 8 instead of 4.
    cell = std::max(cell, std::max(ext.x, ext.y) / kMaxCellsPerSide);
    inv = 1.0f / cell;
    origin = world.min;
    nx = std::max(1, static_cast<int>(std::ceil(ext.x * inv + 1e-4f)));
    nz = std::max(1, static_cast<int>(std::ceil(ext.y * inv + 1e-4f)));
    nx = std::min(nx, kMaxCellsPerSide + 1);
    nz = std::min(nz, kMaxCellsPerSide + 1);
    lastX = static_cast<float>(nx - 1);
    lastZ = static_cast<float>(nz - 1);
    start.assign(static_cast<size_t>(nx * nz + 1), 0);
    masks.assign(static_cast<size_t>(nx * nz), 0);
    cellRange.resize(items.size() * 4);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        const Vec2 e = it.bounds.max - it.bounds.min;
        int* r = &cellRange[i * 4];
        if (e.x * e.y > bigArea) {
            r[0] = -1;
            large.push_back({it.bounds, it.slot, it.layerBit});
            continue;
        }
        r[0] = CellX(it.bounds.min.x);
        r[1] = CellZ(it.bounds.min.y);
        r[2] = CellX(it.bounds.max.x);
        r[3] = CellZ(it.bounds.max.y);
        for (int z = r[1]; z <= r[3]; ++z)
            for (int x = r[0]; x <= r[2]; ++x) {
                ++start[static_cast<size_t>(z * nx + x + 1)];
                masks[static_cast<size_t>(z * nx + x)] |= it.layerBit;
            }
        layers |= it.layerBit;
    }
    // Counts were stored one slot up, so summing turns them into start offsets: counts 2, 0, 3
    // become 0, 2, 2, 5.
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    entries.resize(static_cast<size_t>(start.back()));
    const std::vector<int>& fill = cellRange;
    // Filling advances a copy, because start must keep the offsets for queries.
    cursor.assign(start.begin(), start.end() - 1);
    for (size_t i = 0; i < items.size(); ++i) {
        const int* r = &fill[i * 4];
        if (r[0] < 0) continue;
        for (int z = r[1]; z <= r[3]; ++z)
            for (int x = r[0]; x <= r[2]; ++x)
                entries[static_cast<size_t>(cursor[static_cast<size_t>(z * nx + x)]++)] = {
                    items[i].bounds, items[i].slot, items[i].layerBit};
    }
}

}  // namespace engine::physics

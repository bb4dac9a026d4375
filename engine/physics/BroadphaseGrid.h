#pragma once
#include <cstdint>
#include <vector>

#include "engine/physics/Geometry.h"

namespace engine::physics {

// A uniform grid on the ground plane, rebuilt each step with a counting sort. Items are slots of
// the world's collider list; very large items (floors) skip the grid and are always candidates.
class BroadphaseGrid {
public:
    struct Item {
        int slot;
        Aabb2 bounds;
        uint32_t layerBit;
    };

    void Build(const std::vector<Item>& items, float cellSize = 4.0f);
    // Calls VISIT(slot) for every item whose layers meet MASK and whose bounds meet AREA (an item
    // may come more than once).
    template <class F>
    void Query(const Aabb2& area, uint32_t mask, F&& visit) const {
        QueryUpTo(area, mask, 1 << 30, visit);
    }
    // Query when AREA covers at most MAXCELLS cells (clamped to the grid); otherwise visits
    // nothing and returns false.
    template <class F>
    bool QueryUpTo(const Aabb2& area, uint32_t mask, int maxCells, F&& visit) const;
    // Walks the cells under the ray's ground track from T = 0 to MAXT in order; VISIT(slot) for items
    // of cells whose layers meet MASK; stops when STOP(tExitOfCell) says so.
    template <class F, class S>
    void Trace(const Vec2& origin, const Vec2& dir, float maxT, uint32_t mask, F&& visit, S&& stop) const;

    // Calls VISIT(slot, bounds, layerBit) once for every item of the last build.
    template <class F>
    void ForEachItem(F&& visit) const;

private:
    struct Entry {
        Aabb2 bounds;
        int slot;
        uint32_t layerBit;
    };
    int CellX(float x) const;
    int CellZ(float z) const;

    Vec2 origin{0, 0};
    float cell = 4;
    float inv = 0.25f;
    int nx = 0, nz = 0;
    float lastX = 0, lastZ = 0;  // nx - 1 and nz - 1
    std::vector<int> start;      // nx * nz + 1 offsets into entries
    std::vector<Entry> entries;
    std::vector<uint32_t> masks;  // layer bits present in each cell
    uint32_t layers = 0;          // every layer bit in the cells
    std::vector<Entry> large;
    std::vector<int> cellRange;  // per item: x0, z0, x1, z1 (scratch)
    std::vector<int> cursor;     // fill position per cell (scratch)
};

// Clamped as floats (which also takes care of NaN and of values beyond int range), then truncated.
inline int BroadphaseGrid::CellX(float x) const {
    const float c = (x - origin.x) * inv;
    return static_cast<int>(c > 0 ? (c < lastX ? c : lastX) : 0.0f);
}
inline int BroadphaseGrid::CellZ(float z) const {
    const float c = (z - origin.y) * inv;
    return static_cast<int>(c > 0 ? (c < lastZ ? c : lastZ) : 0.0f);
}

template <class F>
bool BroadphaseGrid::QueryUpTo(const Aabb2& area, uint32_t mask, int maxCells, F&& visit) const {
    const bool inCells = nx != 0 && (layers & mask);
    int x0 = 0, x1 = -1, z0 = 0, z1 = -1;
    if (inCells) {
        x0 = CellX(area.min.x);
        x1 = CellX(area.max.x);
        z0 = CellZ(area.min.y);
        z1 = CellZ(area.max.y);
        if ((x1 - x0 + 1) * (z1 - z0 + 1) > maxCells) return false;
    }
    for (const Entry& e : large)
        if ((e.layerBit & mask) && e.bounds.Overlaps(area)) visit(e.slot);
    if (!inCells) return true;
    // Local pointers: VISIT may write anywhere, and the grid's arrays need not be reloaded after it.
    const uint32_t* const cellMasks = masks.data();
    const int* const cellStart = start.data();
    const Entry* const cellEntries = entries.data();
    for (int z = z0; z <= z1; ++z) {
        const int row = z * nx;
        for (int c = row + x0; c <= row + x1; ++c) {
            if (!(cellMasks[c] & mask)) continue;
            const Entry* const end = cellEntries + cellStart[c + 1];
            for (const Entry* e = cellEntries + cellStart[c]; e != end; ++e)
                if ((e->layerBit & mask) && e->bounds.Overlaps(area)) visit(e->slot);
        }
    }
    return true;
}

template <class F>
void BroadphaseGrid::ForEachItem(F&& visit) const {
    for (const Entry& e : large) visit(e.slot, e.bounds, e.layerBit);
    // An item is copied into every cell it covers; its first cell names it.
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            const int c = z * nx + x;
            for (int i = start[static_cast<size_t>(c)]; i < start[static_cast<size_t>(c) + 1]; ++i) {
                const Entry& e = entries[static_cast<size_t>(i)];
                if (CellX(e.bounds.min.x) == x && CellZ(e.bounds.min.y) == z)
                    visit(e.slot, e.bounds, e.layerBit);
            }
        }
}

template <class F, class S>
void BroadphaseGrid::Trace(const Vec2& o, const Vec2& d, float maxT, uint32_t mask, F&& visit,
                           S&& stop) const {
    for (const Entry& e : large)
        if (e.layerBit & mask) visit(e.slot);
    if (nx == 0 || !(layers & mask)) return;
    // Clip the ray's ground track to the grid.
    float t0 = 0, t1 = maxT;
    const float lo[2] = {origin.x, origin.y};
    const float hi[2] = {origin.x + nx * cell, origin.y + nz * cell};
    const float po[2] = {o.x, o.y}, pd[2] = {d.x, d.y};
    for (int i = 0; i < 2; ++i) {
        if (pd[i] == 0) {
            if (po[i] < lo[i] || po[i] > hi[i]) return;
            continue;
        }
        float a = (lo[i] - po[i]) / pd[i], b = (hi[i] - po[i]) / pd[i];
        if (a > b) std::swap(a, b);
        t0 = a > t0 ? a : t0;
        t1 = b < t1 ? b : t1;
        if (t0 > t1) return;
    }
    const Vec2 p = o + d * t0;
    int x = CellX(p.x), z = CellZ(p.y);
    const int stepX = d.x > 0 ? 1 : (d.x < 0 ? -1 : 0);
    const int stepZ = d.y > 0 ? 1 : (d.y < 0 ? -1 : 0);
    const float inf = 3.4e38f;
    float tMaxX = stepX == 0 ? inf : (origin.x + (x + (stepX > 0 ? 1 : 0)) * cell - o.x) / d.x;
    float tMaxZ = stepZ == 0 ? inf : (origin.y + (z + (stepZ > 0 ? 1 : 0)) * cell - o.y) / d.y;
    const float dX = stepX == 0 ? inf : cell / (d.x > 0 ? d.x : -d.x);
    const float dZ = stepZ == 0 ? inf : cell / (d.y > 0 ? d.y : -d.y);
    for (;;) {
        const int c = z * nx + x;
        if (masks[c] & mask)
            for (int i = start[c]; i < start[c + 1]; ++i)
                if (entries[i].layerBit & mask) visit(entries[i].slot);
        const float exitT = tMaxX < tMaxZ ? tMaxX : tMaxZ;
        if (exitT >= t1 || stop(exitT)) return;
        if (tMaxX < tMaxZ) {
            x += stepX;
            tMaxX += dX;
            if (x < 0 || x >= nx) return;
        } else {
            z += stepZ;
            tMaxZ += dZ;
            if (z < 0 || z >= nz) return;
        }
    }
}

}  // namespace engine::physics

#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::physics {

// From a node's instance id to the first of the world's slots whose collider sits on that node:
// the node change hook names only the node. Instance ids are never reused, so an id whose node is
// gone is never asked for again; its cell stays until the next Clear.
class NodeIndex {
public:
    void Clear();
    // The slot stored for node ID, or -1.
    int Find(int id) const;
    // Stores SLOT for node ID (-1: none), replacing what was there.
    void Set(int id, int slot);

private:
    struct Cell {
        int id = 0;  // 0: empty (instance ids start at 1)
        int slot = -1;
    };
    std::size_t Home(int id) const { return (static_cast<uint32_t>(id) * 2654435761u) & (cells.size() - 1); }
    void Grow();

    std::vector<Cell> cells;  // open addressing with linear probing; the size is a power of two
    std::size_t used = 0;
};

inline int NodeIndex::Find(int id) const {
    if (cells.empty()) return -1;
    for (std::size_t i = Home(id);; i = (i + 1) & (cells.size() - 1)) {
        if (cells[i].id == id) return cells[i].slot;
        if (cells[i].id == 0) return -1;
    }
}

}  // namespace engine::physics

/*
 * Writes probe from an id's home cell and reuse its match or take the first empty cell.
 */
#include "engine/physics/NodeIndex.h"

namespace engine::physics {

void NodeIndex::Clear() {
    for (Cell& c : cells) c = Cell{};
    used = 0;
}

void NodeIndex::Set(int id, int slot) {
    // Half the cells stay empty so that probes end: with 32 of 64 used, the table doubles first.
    if ((used + 1) * 2 > cells.size()) Grow();
    for (std::size_t i = Home(id);; i = (i + 1) & (cells.size() - 1)) {
        if (cells[i].id == id) {
            cells[i].slot = slot;
            return;
        }
        if (cells[i].id == 0) {
            cells[i] = {id, slot};
            ++used;
            return;
        }
    }
}

void NodeIndex::Grow() {
    std::vector<Cell> old;
    old.swap(cells);
    cells.assign(old.empty() ? 64 : old.size() * 2, Cell{});
    used = 0;
    // Ids stored with -1 are dropped, as Find answers -1 without them.
    for (const Cell& c : old)
        if (c.id != 0 && c.slot >= 0) Set(c.id, c.slot);
}

}  // namespace engine::physics

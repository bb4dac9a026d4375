/*
 * Groups a header line's names into one column per distinct name, keeping every position, and
 * answers lookups by name through a hash index filled once at construction.
 */
#include "game/data/TableHeader.h"

TableHeader::TableHeader(std::vector<std::string> names) : names(std::move(names)) {
    // The parameter has been moved from by now, so the loop must read the member.
    for (size_t i = 0; i < this->names.size(); ++i) {
        const std::string& name = this->names[i];
        auto it = index.find(name);
        if (it != index.end()) {
            // Names A, B, A give A the positions 0 and 2, so ColumnNumber("A") is 3.
            columns[it->second].positions.push_back(i);
            continue;
        }
        columns.push_back({name, {i}});
        // The key views NAMES, which never changes after this (a header is neither copied nor moved).
        index.emplace(std::string_view(name), columns.size() - 1);
    }
}

const TableHeader::Column* TableHeader::Find(std::string_view name) const {
    auto it = index.find(name);
    return it == index.end() ? nullptr : &columns[it->second];
}

int TableHeader::ColumnNumber(std::string_view name) const {
    const Column* column = Find(name);
    return column ? static_cast<int>(column->positions.back() + 1) : 0;
}

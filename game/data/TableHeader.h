#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The column names of a table's header line, shared by all of its rows. A name may stand more
// than once; a row's field for such a name is its last one of that name.
class TableHeader {
public:
    // One name and where it stands (0-based positions, in order).
    struct Column {
        std::string name;
        std::vector<size_t> positions;
    };

    explicit TableHeader(std::vector<std::string> names);
    TableHeader(const TableHeader&) = delete;
    TableHeader& operator=(const TableHeader&) = delete;

    // The names as written, in order.
    const std::vector<std::string>& Names() const { return names; }
    // Each name once, in order of first appearance.
    const std::vector<Column>& Columns() const { return columns; }
    const Column* Find(std::string_view name) const;
    // 1-based position of the last column of that name; 0 when there is none.
    int ColumnNumber(std::string_view name) const;

private:
    std::vector<std::string> names;
    std::vector<Column> columns;
    std::unordered_map<std::string_view, size_t> index;  // name -> column
};

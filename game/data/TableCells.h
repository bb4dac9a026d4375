#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "game/data/TableProblem.h"
#include "game/data/TableValue.h"

// Reads the cells of one table row into typed fields. A cell is turned back into its text form
// and parsed as the field's type, so a float column takes integers but an integer column must
// hold an integer. A missing column or a cell of the wrong type is recorded as a problem and
// marks the row bad; the loader then skips the row.
class TableCells {
public:
    // FILE names the table in problems; it must outlive the cells (one row's reading).
    TableCells(const TableRow& row, const std::string& file, std::vector<TableProblem>& problems)
        : row(row), file(file), problems(problems) {}

    int Int(std::string_view column);
    float Float(std::string_view column);
    std::string Text(std::string_view column);
    // An integer where anything else (empty, text, absent) reads as 0 without a problem.
    int LenientInt(std::string_view column) const;

    template <class E>
    E Enum(std::string_view column) {
        return static_cast<E>(Int(column));
    }

    bool ok() const { return good; }
    // Records a problem of the row's own (a repeated level) and marks it bad.
    void Fail(std::string_view column, const std::string& message);

private:
    const TableValue* Cell(std::string_view column);

    const TableRow& row;
    const std::string& file;
    std::vector<TableProblem>& problems;
    bool good = true;
};

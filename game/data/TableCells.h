#pragma once
#include <string>
#include <vector>

#include "game/data/TableProblem.h"
#include "game/data/TableValue.h"

// Reads the cells of one table row into typed fields. A cell is turned back into its text form
// and parsed as the field's type, so a float column takes integers but an integer column must
// hold an integer. A missing column or a cell of the wrong type is recorded as a problem and
// marks the row bad; the loader then skips the row.
class TableCells {
public:
    TableCells(const TableRow& row, std::string file, std::vector<TableProblem>& problems)
        : row(row), file(std::move(file)), problems(problems) {}

    int Int(const std::string& column);
    float Float(const std::string& column);
    std::string Text(const std::string& column);
    // An integer where anything else (empty, text, absent) reads as 0 without a problem.
    int LenientInt(const std::string& column) const;

    template <class E>
    E Enum(const std::string& column) {
        return static_cast<E>(Int(column));
    }

    bool ok() const { return good; }
    // Records a problem of the row's own (a repeated level) and marks it bad.
    void Fail(const std::string& column, const std::string& message);

private:
    const TableValue* Cell(const std::string& column);

    const TableRow& row;
    std::string file;
    std::vector<TableProblem>& problems;
    bool good = true;
};

#include "game/data/TableCells.h"

const TableValue* TableCells::Cell(const std::string& column) {
    const TableValue* cell = row.Find(column);
    if (!cell)
        Fail(column, row.ColumnNumber(column) ? "no field for column " + column : "missing column " + column);
    return cell;
}

void TableCells::Fail(const std::string& column, const std::string& message) {
    good = false;
    problems.push_back({file, row.line, row.ColumnNumber(column), message});
}

int TableCells::Int(const std::string& column) {
    const TableValue* cell = Cell(column);
    if (!cell) return 0;
    std::string text = cell->ToString();
    if (auto v = ParseTableInt(text)) return *v;
    Fail(column, column + ": '" + text + "' is not an integer");
    return 0;
}

float TableCells::Float(const std::string& column) {
    const TableValue* cell = Cell(column);
    if (!cell) return 0;
    std::string text = cell->ToString();
    if (auto v = ParseTableFloat(text)) return *v;
    Fail(column, column + ": '" + text + "' is not a number");
    return 0;
}

std::string TableCells::Text(const std::string& column) {
    const TableValue* cell = Cell(column);
    return cell ? cell->ToString() : std::string();
}

int TableCells::LenientInt(const std::string& column) const {
    const TableValue* cell = row.Find(column);
    if (!cell) return 0;
    return ParseTableInt(cell->ToString()).value_or(0);
}

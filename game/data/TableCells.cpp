#include "game/data/TableCells.h"

const TableValue* TableCells::Cell(std::string_view column) {
    const TableValue* cell = row.Find(column);
    if (!cell) {
        std::string name(column);
        Fail(column, row.ColumnNumber(column) ? "no field for column " + name : "missing column " + name);
    }
    return cell;
}

void TableCells::Fail(std::string_view column, const std::string& message) {
    good = false;
    problems.push_back({file, row.line, row.ColumnNumber(column), message});
}

// Cells are read as their text forms would be, so a float cell whose text form is an integer
// ("1.0" reads 1) is one; integer cells skip the round trip through text.
int TableCells::Int(std::string_view column) {
    const TableValue* cell = Cell(column);
    if (!cell) return 0;
    if (cell->IsInt()) return cell->AsInt();
    std::string text = cell->ToString();
    if (auto v = ParseTableInt(text)) return *v;
    Fail(column, std::string(column) + ": '" + text + "' is not an integer");
    return 0;
}

float TableCells::Float(std::string_view column) {
    const TableValue* cell = Cell(column);
    if (!cell) return 0;
    // An integer converts exactly as its decimal text would; a float goes through its text form,
    // which keeps seven significant digits.
    if (cell->IsInt()) return static_cast<float>(cell->AsInt());
    std::string text = cell->ToString();
    if (auto v = ParseTableFloat(text)) return *v;
    Fail(column, std::string(column) + ": '" + text + "' is not a number");
    return 0;
}

std::string TableCells::Text(std::string_view column) {
    const TableValue* cell = Cell(column);
    return cell ? cell->ToString() : std::string();
}

int TableCells::LenientInt(std::string_view column) const {
    const TableValue* cell = row.Find(column);
    if (!cell) return 0;
    if (cell->IsInt()) return cell->AsInt();
    return ParseTableInt(cell->ToString()).value_or(0);
}

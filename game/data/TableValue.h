#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/data/TableHeader.h"

// One cell of a table after cleaning: a 32-bit integer, a 32-bit float or text.
class TableValue {
public:
    TableValue() : value(std::string()) {}
    explicit TableValue(int32_t v) : value(v) {}
    explicit TableValue(float v) : value(v) {}
    explicit TableValue(std::string v) : value(std::move(v)) {}

    // Integer if the text is one, else float if it is one, else the text itself.
    static TableValue FromCleanText(std::string text);

    bool IsInt() const { return std::holds_alternative<int32_t>(value); }
    bool IsFloat() const { return std::holds_alternative<float>(value); }
    bool IsText() const { return std::holds_alternative<std::string>(value); }
    int32_t AsInt() const { return std::get<int32_t>(value); }
    float AsFloat() const { return std::get<float>(value); }
    const std::string& AsText() const { return std::get<std::string>(value); }

    // The value's text form: integers in decimal, floats in the general format (1.50 reads back
    // as 1.5, 007 as 7), text as it is.
    std::string ToString() const;

    bool operator==(const TableValue& other) const = default;

private:
    std::variant<int32_t, float, std::string> value;
};

// Locale-independent number parsing of table text: an optional sign, digits, white space around.
std::optional<int32_t> ParseTableInt(std::string_view text);
// As above with a '.' decimal point and an exponent allowed; no "inf" or "nan", nothing out of range.
std::optional<float> ParseTableFloat(std::string_view text);

// One data line of a table: its cleaned fields in file order (at most one per header name;
// fewer when the line is short), read by column name through the shared header.
struct TableRow {
    int line = 0;  // 1-based line of the file the row came from
    std::vector<TableValue> fields;
    std::shared_ptr<const TableHeader> header;

    // The row's field for COLUMN (the last one of that name it has), or none.
    const TableValue* Find(std::string_view column) const;
    // 1-based position of COLUMN in the header (the last one of that name); 0 when the table has
    // no such column.
    int ColumnNumber(std::string_view column) const;
    // Each column the row has a field for, once, in header order, with that field.
    std::vector<std::pair<std::string_view, const TableValue*>> Cells() const;
};

// What the reader hands over: the rows in file order.
using TableRows = std::vector<TableRow>;

#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/OrderedMap.h"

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

// One data line of a table: the cleaned cells under their column names, in column order.
struct TableRow {
    int line = 0;  // 1-based line of the file the row came from
    engine::OrderedMap<std::string, TableValue> values;
    std::shared_ptr<const std::vector<std::string>> header;  // the file's column names, when known

    const TableValue* Find(const std::string& column) const { return values.Find(column); }
    // 1-based position of COLUMN in the header (the last one of that name), else among this
    // row's cells; 0 when the table has no such column.
    int ColumnNumber(const std::string& column) const;
};

// What the reader hands over: the rows in file order.
using TableRows = std::vector<TableRow>;

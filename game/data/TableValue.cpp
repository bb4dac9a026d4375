/*
 * Turns cleaned table text into typed values and finds a row's fields by column name.
 * FromCleanText tries the integer parser, then the float parser, and keeps the text when both
 * refuse, so the order of the tries decides the type. Each parser takes the whole trimmed text or
 * nothing. Row lookups go through the shared header, which may be null, and give pointers into the
 * row's own fields, so those pointers last only while that vector stays unchanged.
 */
#include "game/data/TableValue.h"

#include <charconv>
#include <cmath>

#include "engine/core/TextFormat.h"

namespace {
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

std::optional<int32_t> ParseTableInt(std::string_view text) {
    text = TrimSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t v = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
        // Checked after each digit, so v stays near 2^31 and the next multiplication by ten cannot
        // overflow 64 bits, however long the text is. One past INT32_MAX is let through because
        // "-2147483648" passes here before its sign is applied.
        if (v > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    if (negative) v = -v;
    // "2147483648" without a minus gets this far and is refused here; FromCleanText then stores it
    // as a float.
    if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
    return static_cast<int32_t>(v);
}

std::optional<float> ParseTableFloat(std::string_view text) {
    text = TrimSpace(text);
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // digits [ '.' digits ] | '.' digits, then an optional exponent: the whole text or nothing.
    size_t i = 0, intDigits = 0, fracDigits = 0;
    while (i < body.size() && IsDigit(body[i])) ++i, ++intDigits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && IsDigit(body[i])) ++i, ++fracDigits;
    }
    // ".5" and "5." pass, while "." or a lone sign has no digit and is refused.
    if (intDigits + fracDigits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < body.size() && IsDigit(body[i])) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != body.size()) return std::nullopt;
    float v = 0;
    // from_chars accepts no leading plus, so it gets the body without its sign, and the sign is
    // put back on the result.
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != body.data() + body.size() || !std::isfinite(v)) {
        // A value too small for a float is zero; one too large is not a number the game can use.
        if (ec == std::errc::result_out_of_range) {
            // The error code does not tell too large from too small, so a double decides: "1e-60"
            // becomes a zero with its sign, "1e60" is refused.
            double d = 0;
            auto r = std::from_chars(body.data(), body.data() + body.size(), d, std::chars_format::general);
            if (r.ec == std::errc() && std::fabs(d) < 1.0) return negative ? -0.0f : 0.0f;
        }
        return std::nullopt;
    }
    return negative ? -v : v;
}

TableValue TableValue::FromCleanText(std::string text) {
    if (auto i = ParseTableInt(text)) return TableValue(*i);
    if (auto f = ParseTableFloat(text)) return TableValue(*f);
    return TableValue(std::move(text));
}

std::string TableValue::ToString() const {
    if (IsInt()) return std::to_string(AsInt());
    if (IsFloat()) return engine::FormatGeneral(AsFloat());
    return AsText();
}

const TableValue* TableRow::Find(std::string_view column) const {
    const TableHeader::Column* c = header ? header->Find(column) : nullptr;
    if (!c) return nullptr;
    // Going from the last position down lets a short row fall back to an earlier duplicate: with
    // positions 2 and 5 and four fields, 5 is skipped and field 2 is returned.
    for (size_t i = c->positions.size(); i-- > 0;)
        if (c->positions[i] < fields.size()) return &fields[c->positions[i]];
    return nullptr;
}

int TableRow::ColumnNumber(std::string_view column) const {
    return header ? header->ColumnNumber(column) : 0;
}

std::vector<std::pair<std::string_view, const TableValue*>> TableRow::Cells() const {
    std::vector<std::pair<std::string_view, const TableValue*>> out;
    if (!header) return out;
    for (const TableHeader::Column& c : header->Columns())
        if (const TableValue* value = Find(c.name)) out.emplace_back(c.name, value);
    return out;
}

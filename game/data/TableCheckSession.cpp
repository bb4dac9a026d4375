/*
 * Keeps the raw rows of each table and the problems found in them. ReadRaw decodes and parses a
 * file and stores its rows under the path; the other methods look them up by that same path, so a
 * table has to be read before it is checked. A path that was not read acts as an empty table,
 * because the map creates one on lookup. The key and level checks read cells through IntOf and
 * pass over those without an integer, and findings are appended to the shared problem list in the
 * order the checks run.
 */
#include "game/data/TableCheckSession.h"

#include "game/data/CSVReader.h"
#include "game/data/CsvSplit.h"

namespace {

// True when BYTES are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // min is the smallest value that needs this many bytes. It exposes overlong forms: C0 80
        // decodes to 0, which is below 0x80, and fails the range test after the loop.
        int extra = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, code = c & 0x07;
        } else {
            // A continuation byte (80 to BF) or a byte from F8 up can't start a character.
            return false;
        }
        // i + extra is the index of the character's last byte, so a character cut off by the end
        // of the text fails here, before the loop reads past it.
        if (i + static_cast<size_t>(extra) >= bytes.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

bool HasNonAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

}  // namespace

// An absent column and a cell that is not an integer both give nullopt, so callers can't tell them
// apart.
std::optional<int> TableCheckSession::IntOf(const TableRow& row, const std::string& column) {
    const TableValue* cell = row.Find(column);
    if (!cell) return std::nullopt;
    return ParseTableInt(cell->ToString());
}

void TableCheckSession::Add(const Table& t, const TableRow& row, const std::string& column,
                            const std::string& message) {
    problems.push_back({t.file, row.line, row.ColumnNumber(column), message});
}

void TableCheckSession::Warn(const Table& t, const TableRow& row, const std::string& column,
                             const std::string& message) {
    // The trailing true is the one difference from Add: it marks the entry as a warning.
    problems.push_back({t.file, row.line, row.ColumnNumber(column), message, true});
}

void TableCheckSession::ReadRaw(const std::string& path) {
    Table t{path + ".csv", {}};
    auto bytes = CSVReader::ReadFileBytes(CSVReader::TablePath(path));
    if (!bytes) {
        problems.push_back({t.file, 0, 0, "file not found (" + CSVReader::TablePath(path).string() + ")"});
        // The empty table is stored too, so checks that walk its rows find nothing to report.
        // References into it still fail, since it yields no keys.
        tables[path] = std::move(t);
        return;
    }
    // Without its mark a UTF-8 file is read as EUC-KR: harmless for ASCII, garbage for the rest.
    if (!CSVReader::GetFileEncoding(*bytes) && HasNonAscii(*bytes) && IsUtf8(*bytes)) {
        std::vector<std::string_view> lines = CsvSplit::SplitLines(*bytes);
        // Stops at the first line with a non-ASCII byte, so a file gets one such warning however
        // many lines are affected. n and column count from 0, the reported positions from 1.
        for (size_t n = 0; n < lines.size(); ++n) {
            if (!HasNonAscii(lines[n])) continue;
            std::vector<std::string_view> fields = CsvSplit::SplitFields(lines[n]);
            size_t column = 0;
            while (column < fields.size() && !HasNonAscii(fields[column])) ++column;
            problems.push_back({t.file, static_cast<int>(n) + 1, static_cast<int>(column) + 1,
                                "UTF-8 text without the byte-order mark: the game reads this file as "
                                "EUC-KR and garbles it; save it as UTF-8 with BOM",
                                true});
            break;
        }
    }
    // The rows come from the decoded text even after the warning above, so later checks see what
    // the decoder made of the bytes.
    auto report = CSVReader::ParseDataReport(CSVReader::DecodeBytes(*bytes));
    if (report.columns.empty() || report.rows.empty())
        problems.push_back({t.file, 0, 0, "the table has no rows"});
    if (!report.ignoredLines.empty())
        problems.push_back({t.file, report.endLine, 0,
                            "this line ends the table; " + std::to_string(report.ignoredLines.size()) +
                                " later line(s) from line " + std::to_string(report.ignoredLines.front()) +
                                " are never read"});
    t.rows = std::move(report.rows);
    tables[path] = std::move(t);
}

std::set<int> TableCheckSession::Keys(const std::string& path, const std::string& column) {
    std::set<int> keys;
    for (const TableRow& row : tables[path].rows)
        if (auto key = IntOf(row, column)) keys.insert(*key);
    return keys;
}

// A key without rows has no entry at all; callers must take a failed find as a count of 0.
std::map<int, int> TableCheckSession::Counts(const std::string& path, const std::string& column) {
    std::map<int, int> counts;
    for (const TableRow& row : tables[path].rows)
        if (auto key = IntOf(row, column)) ++counts[*key];
    return counts;
}

void TableCheckSession::Unique(const std::string& path, const std::string& column) {
    const Table& t = tables[path];
    std::map<int, int> firstLine;
    for (const TableRow& row : t.rows) {
        auto key = IntOf(row, column);
        if (!key) continue;
        auto [it, added] = firstLine.emplace(*key, row.line);
        if (!added)
            Add(t, row, column,
                column + " " + std::to_string(*key) + " repeats line " + std::to_string(it->second) +
                    "; the game keeps the first row");
    }
}

void TableCheckSession::References(const std::string& path, const std::string& column,
                                   const std::set<int>& valid, const std::string& what, bool zeroIsNone) {
    const Table& t = tables[path];
    for (const TableRow& row : t.rows) {
        auto value = IntOf(row, column);
        if (!value || (zeroIsNone && *value == 0) || valid.count(*value)) continue;
        Add(t, row, column, column + " " + std::to_string(*value) + ": no such " + what);
    }
}

void TableCheckSession::LevelsInOrder(const std::string& path, const std::string& keyColumn) {
    const Table& t = tables[path];
    std::map<int, int> count;
    for (const TableRow& row : t.rows) {
        auto key = IntOf(row, keyColumn);
        auto lv = IntOf(row, "Lv");
        if (!key || !lv) continue;
        // The position is counted per key, so rows of different keys may be mixed. For one key, Lv
        // values 1, 3, 3 report the second row, which should be 2, and accept the third.
        int position = ++count[*key];
        if (*lv != position)
            Add(t, row, "Lv",
                "Lv " + std::to_string(*lv) + " is row " + std::to_string(position) + " of " + keyColumn +
                    " " + std::to_string(*key) + "; levels are read by position");
    }
}

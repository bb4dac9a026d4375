/*
 * Turns table files into typed rows: a table path becomes a file path, its bytes are decoded to
 * UTF-8, and the text is split into lines, then fields, then values. ReadNew runs that whole chain
 * and ends in the callback, while Read and Read2 take their text from ReadAsset and return the
 * rows directly. The three parsing loops share their rules: the first line is the header, at least
 * one more line is needed, and a line with an empty first field ends the table. The folder
 * overrides are static, so they hold for every later read.
 */
#include "game/data/CSVReader.h"

#include <algorithm>
#include <fstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/TextDecoder.h"
#include "game/data/CsvSplit.h"

namespace {
const engine::Registration<CSVReader> registration("CSVReader");

bool StartsWith(std::string_view buffer, std::string_view mark) {
    // substr clamps to the buffer's length, so a buffer shorter than the mark simply compares
    // unequal.
    return buffer.substr(0, mark.size()) == mark;
}
}  // namespace

std::optional<std::string> CSVReader::ReadFileBytes(const std::filesystem::path& path) {
    // A folder or a device where a table should be is a missing table, not an endless read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // read() reports a failing read through the stream state; a streambuf iterator would throw.
    std::string bytes;
    char chunk[65536];
    // The last read usually fills only part of the chunk and sets the fail state, so gcount() must
    // be tested too or the tail would be lost. A file of 70000 bytes comes in as 65536 and then
    // 4464; the next read gets 0 and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
    // The loop ends the same way at the end of the file and on a read error; only bad() tells them
    // apart, and half a table must not pass for a whole one.
    if (in.bad()) return std::nullopt;
    return bytes;
}

const char* CSVReader::WebName(FileEncoding encoding) {
    switch (encoding) {
        case FileEncoding::UTF8:
            return "utf-8";
        case FileEncoding::BigEndianUnicode:
            return "utf-16BE";
        case FileEncoding::UTF32:
            return "utf-32BE";
        case FileEncoding::UTF7:
            return "utf-7";
        case FileEncoding::Unicode:
            return "utf-16";
    }
    return "";
}

void CSVReader::SetDataFolder(const std::filesystem::path& dir) {
    dataFolder = dir;
}

std::filesystem::path CSVReader::DataFolder() {
    return dataFolder.empty() ? engine::Content::Root() : dataFolder;
}

void CSVReader::SetTableFolder(const std::filesystem::path& dir) {
    tableFolder = dir;
}

std::filesystem::path CSVReader::TablePath(const std::string& file) {
    constexpr std::string_view kTablePrefix = "Table/";
    // The override replaces the "Table/" folder itself, so the prefix is cut off: with the
    // override "copy", "Table/Table_EnemyLv" becomes copy/Table_EnemyLv.csv. Any other path still
    // goes to the data folder.
    if (!tableFolder.empty() && file.compare(0, kTablePrefix.size(), kTablePrefix) == 0)
        return tableFolder / (file.substr(kTablePrefix.size()) + ".csv");
    return DataFolder().string() + "/" + file + ".csv";
}

void CSVReader::ReadNew(const std::string& file, const ReadResult& result) {
    auto bytes = ReadFileBytes(TablePath(file));
    if (!bytes) {
        engine::Log::Error("no file " + file);
        if (result) result(std::nullopt);
        return;
    }
    TableRows rows = ParseData(DecodeBytes(*bytes));
    // Calling an empty std::function throws, so a caller that passes none is allowed for.
    if (result) result(std::move(rows));
}

void CSVReader::ReadNewFromData(const std::string& fileContent, const ReadResult& result) {
    TableRows rows = ParseData(fileContent);
    if (result) result(std::move(rows));
}

std::optional<CSVReader::FileEncoding> CSVReader::GetFileEncoding(std::string_view buffer) {
    using namespace std::string_view_literals;
    if (StartsWith(buffer, "\xEF\xBB\xBF"sv)) return FileEncoding::UTF8;
    if (StartsWith(buffer, "\xFE\xFF"sv)) return FileEncoding::BigEndianUnicode;
    // The sv suffix keeps the mark's length. As a plain C string it would end at its first zero
    // byte and become an empty mark, which matches every buffer.
    if (StartsWith(buffer, "\x00\x00\xFE\xFF"sv)) return FileEncoding::UTF32;
    if (StartsWith(buffer, "\x2B\x2F\x76"sv)) return FileEncoding::UTF7;
    if (StartsWith(buffer, "\xFF\xFE"sv)) return FileEncoding::Unicode;
    return std::nullopt;
}

std::string CSVReader::DecodeBytes(std::string_view buffer) {
    const engine::ITextDecoder& decoder = engine::TextDecoding::Decoder();
    if (GetFileEncoding(buffer) == FileEncoding::UTF8)
        return decoder.ToUtf8(buffer.substr(3), engine::TextEncoding::Utf8);
    return decoder.ToUtf8(buffer, engine::TextEncoding::EucKr);
}

CSVReader::ParseReport CSVReader::ParseDataReport(std::string_view fileContent) {
    ParseReport report;
    // The lines and fields are views into the given text, which must outlive the parsing; the
    // column names are copied into the report.
    std::vector<std::string_view> lines = CsvSplit::SplitLines(fileContent);
    if (lines.size() < 2) return report;
    for (std::string_view name : CsvSplit::SplitFields(lines[0])) report.columns.emplace_back(name);
    const size_t columnCount = report.columns.size();
    // One header is shared by all the rows, so it lives as long as any row that holds it.
    auto header = std::make_shared<const TableHeader>(report.columns);

    std::vector<std::string_view> fields;
    for (size_t i = 1; i < lines.size(); ++i) {
        // The same vector serves every line to spare allocations, so the previous line's fields
        // must go first.
        fields.clear();
        CsvSplit::SplitFields(lines[i], fields);
        if (fields.empty() || fields[0].empty()) {
            if (i + 1 < lines.size()) report.endLine = static_cast<int>(i + 1);
            for (size_t j = i + 1; j < lines.size(); ++j)
                if (!lines[j].empty()) report.ignoredLines.push_back(static_cast<int>(j + 1));
            // When only empty lines follow, nothing was left unread, and the table counts as
            // running to the end of the text.
            if (report.ignoredLines.empty()) report.endLine = 0;
            break;
        }
        TableRow& row = report.rows.emplace_back();
        row.line = static_cast<int>(i + 1);
        row.header = header;
        // Fields beyond the header's columns are dropped, and a short line gives a short row:
        // under three columns, five fields become 3 values and two fields stay 2. Readers cannot
        // count on a value for each column.
        const size_t count = std::min(columnCount, fields.size());
        row.fields.reserve(count);
        for (size_t j = 0; j < count; ++j)
            row.fields.push_back(TableValue::FromCleanText(CsvSplit::CleanField(fields[j])));
    }
    return report;
}

TableRows CSVReader::ParseData(std::string_view fileContent) {
    return std::move(ParseDataReport(fileContent).rows);
}

std::optional<std::string> CSVReader::ReadAsset(const std::string& file) {
    auto bytes = ReadFileBytes(engine::Content::Path(file + ".csv"));
    // The name with ".csv" added is tried first, then the name as given, so a caller may write the
    // extension itself.
    if (!bytes) bytes = ReadFileBytes(engine::Content::Path(file));
    if (!bytes) {
        engine::Log::Error("no file " + file);
        return std::nullopt;
    }
    // A text asset is UTF-8; its byte-order mark is not part of the text.
    std::string_view view = *bytes;
    if (GetFileEncoding(view) == FileEncoding::UTF8) view.remove_prefix(3);
    return engine::TextDecoding::Decoder().ToUtf8(view, engine::TextEncoding::Utf8);
}

TableRows CSVReader::Read(const std::string& file) {
    TableRows rows;
    auto text = ReadAsset(file);
    if (!text) return rows;
    std::vector<std::string_view> lines = CsvSplit::SplitLines(*text);
    if (lines.size() < 2) return rows;
    std::vector<std::string> names;
    for (std::string_view name : CsvSplit::SplitFields(lines[0])) names.emplace_back(name);
    auto header = std::make_shared<const TableHeader>(names);
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string_view> fields = CsvSplit::SplitFields(lines[i]);
        // Unlike ParseDataReport, this stops without recording where, so the caller cannot tell an
        // early end from a complete table.
        if (fields.empty() || fields[0].empty()) break;
        TableRow& row = rows.emplace_back();
        row.line = static_cast<int>(i + 1);
        row.header = header;
        for (size_t j = 0; j < names.size() && j < fields.size(); ++j)
            row.fields.push_back(TableValue::FromCleanText(std::string(fields[j])));
    }
    return rows;
}

std::vector<std::vector<TableValue>> CSVReader::Read2(const std::string& file) {
    std::vector<std::vector<TableValue>> rows;
    auto text = ReadAsset(file);
    if (!text) return rows;
    std::vector<std::string_view> lines = CsvSplit::SplitLines(*text);
    if (lines.size() < 2) return rows;
    // Only the number of header names is used, as the limit on each row's values; the names
    // themselves are not returned.
    size_t columnCount = CsvSplit::SplitFields(lines[0]).size();
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string_view> fields = CsvSplit::SplitFields(lines[i]);
        if (fields.empty() || fields[0].empty()) break;
        std::vector<TableValue> row;
        for (size_t j = 0; j < columnCount && j < fields.size(); ++j)
            row.push_back(TableValue::FromCleanText(CsvSplit::CleanField(fields[j])));
        rows.push_back(std::move(row));
    }
    return rows;
}

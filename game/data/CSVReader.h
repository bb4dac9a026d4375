#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/Immortal.h"
#include "game/data/TableHeader.h"
#include "game/data/TableValue.h"

// Reads the designer tables: finds a table file by its table path, decides its text encoding,
// splits it into lines and fields, cleans and converts each field, and hands the rows to a
// completion callback. The table catalogue is its only user in the game.
class CSVReader : public Immortal<CSVReader> {
public:
    // The two split patterns, as regular expressions; CsvSplit gives exactly their splits.
    static constexpr const char* LINE_SPLIT_RE = "\\r\\n|\\n\\r|\\n|\\r";
    static constexpr const char* SPLIT_RE = ",(?=(?:[^\"]*\"[^\"]*\")*(?![^\"]*\"))";
    static constexpr char TRIM_CHARS[] = {'"'};

    // The rows, or none when the file could not be read.
    using ReadResult = std::function<void(std::optional<TableRows>)>;

    // Encodings told apart by their byte-order marks.
    enum class FileEncoding { UTF8, BigEndianUnicode, UTF32, UTF7, Unicode };
    static const char* WebName(FileEncoding encoding);  // "utf-8", "utf-16BE", ...

    // Reads "Table/Table_StageList" from the data folder and calls RESULT exactly once, before
    // returning: with the rows, or with none (and the log line "no file <path>") when the file is
    // missing or unreadable.
    void ReadNew(const std::string& file, const ReadResult& result);
    // The same on text in hand.
    void ReadNewFromData(const std::string& fileContent, const ReadResult& result);

    // Text to rows. Fewer than two lines give no rows; the first data line that is empty, or
    // whose first field is empty, ends the table.
    static TableRows ParseData(std::string_view fileContent);

    // Like ParseData, and also tells where the table ended and what was left unread after it.
    struct ParseReport {
        TableRows rows;
        std::vector<std::string> columns;  // the header line's names, as written
        int endLine = 0;                   // 1-based line that ended the table; 0 at the end of the text
        std::vector<int> ignoredLines;     // non-empty lines after endLine
    };
    static ParseReport ParseDataReport(std::string_view fileContent);

    // The encoding named by the byte-order mark at the start of BUFFER, or none.
    static std::optional<FileEncoding> GetFileEncoding(std::string_view buffer);
    // A file's bytes as text: UTF-8 after its mark, anything else as EUC-KR.
    static std::string DecodeBytes(std::string_view buffer);

    // Siblings that read a text asset by name from the content folder and return at once.
    // Read converts the raw fields (no quote trimming, no escapes); Read2 cleans like ParseData
    // and returns each row's values in column order, as many as the header has columns.
    TableRows Read(const std::string& file);
    std::vector<std::vector<TableValue>> Read2(const std::string& file);

    // The folder that table paths are relative to: the content folder unless set.
    static void SetDataFolder(const std::filesystem::path& dir);
    static std::filesystem::path DataFolder();
    // A folder of table files standing in for the data folder's "Table/" (a designer's copy).
    static void SetTableFolder(const std::filesystem::path& dir);
    static std::filesystem::path TablePath(const std::string& file);
    // The bytes of a regular file; none for a folder, a device, a missing or an unreadable file.
    static std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

private:
    static std::optional<std::string> ReadAsset(const std::string& file);
    static inline std::filesystem::path dataFolder;
    static inline std::filesystem::path tableFolder;
};

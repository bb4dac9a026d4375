// Table bytes of any kind: decoding, splitting, cleaning, conversion and reading cells into
// typed fields must never crash, and the parser's invariants must hold.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "game/data/CSVReader.h"
#include "game/data/CsvSplit.h"
#include "game/data/TableCells.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetEcho(false), true);
    (void)quiet;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string text = CSVReader::DecodeBytes(bytes);
    CSVReader::ParseReport report = CSVReader::ParseDataReport(text);

    std::vector<TableProblem> problems;
    int lastLine = 0;
    for (const TableRow& row : report.rows) {
        // Rows keep file order and never hold more cells than the header has names.
        if (row.line <= lastLine || row.values.size() > report.columns.size()) std::abort();
        lastLine = row.line;
        TableCells cells(row, "Table/Fuzz.csv", problems);
        for (auto& [name, value] : row.values) {
            cells.Int(name);
            cells.Float(name);
            cells.Text(name);
            cells.LenientInt(name + "_Font");
            // A cell's text form reads back as the same kind of value.
            TableValue again = TableValue::FromCleanText(value.ToString());
            if (again.IsText() != value.IsText()) std::abort();
        }
        cells.Int("NoSuchColumn");
    }
    for (const TableProblem& p : problems)
        if (p.ToString().empty()) std::abort();
    // The cleaned field never keeps a backslash.
    for (std::string_view line : CsvSplit::SplitLines(text))
        for (std::string_view field : CsvSplit::SplitFields(line))
            if (CsvSplit::CleanField(field).find('\\') != std::string::npos) std::abort();
    return 0;
}

// Table bytes of any kind: decoding, splitting, cleaning, conversion and reading cells into
// typed fields must never crash, and the parser's invariants must hold. Only the text is parsed
// (no files, no game), so a run does thousands of inputs a second.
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
    static const std::string kFile = "Table/Fuzz.csv";
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string text = CSVReader::DecodeBytes(bytes);
    CSVReader::ParseReport report = CSVReader::ParseDataReport(text);

    std::vector<TableProblem> problems;
    int lastLine = 0;
    for (const TableRow& row : report.rows) {
        // Rows keep file order and never hold more fields than the header has names.
        if (row.line <= lastLine || row.fields.size() > report.columns.size()) std::abort();
        lastLine = row.line;
        TableCells cells(row, kFile, problems);
        for (auto& [name, value] : row.Cells()) {
            int column = row.ColumnNumber(name);
            if (column < 1 || static_cast<size_t>(column) > report.columns.size() ||
                report.columns[static_cast<size_t>(column - 1)] != name)
                std::abort();
            cells.Int(name);
            cells.Float(name);
            cells.Text(name);
            // A cell's text form reads back as the same kind of value.
            TableValue again = TableValue::FromCleanText(value->ToString());
            if (again.IsText() != value->IsText()) std::abort();
        }
        cells.LenientInt("KOR_Font");
        cells.Int("NoSuchColumn");
        // A missing column marks the row bad (the fuzzer does find tables that have one so named).
        if (!row.Find("NoSuchColumn") && cells.ok()) std::abort();
    }
    for (const TableProblem& p : problems)
        if (p.ToString().empty()) std::abort();
    // The cleaned field never keeps a backslash.
    for (std::string_view line : CsvSplit::SplitLines(text))
        for (std::string_view field : CsvSplit::SplitFields(line))
            if (CsvSplit::CleanField(field).find('\\') != std::string::npos) std::abort();
    return 0;
}

/*
 * Checks CSV reading from the smallest step to whole files: splitting text into lines and fields,
 * cleaning a field, turning clean text into a typed value, building rows under a header, and
 * decoding bytes. Each step is first tested alone with small tables of input and expected output,
 * and the splitters also with random text. The last tests write files to a temporary content
 * folder and read them back through the shared reader, which joins the steps in that order after
 * decoding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "game/data/CSVReader.h"
#include "game/data/CsvSplit.h"
#include "tests/support/FreshGame.h"
#include "tests/support/TempContent.h"

namespace {
// Copies the views into strings, so that the results compare with the expected lists and print
// readably on failure.
std::vector<std::string> Strings(const std::vector<std::string_view>& views) {
    return std::vector<std::string>(views.begin(), views.end());
}

// Row values as their text forms, in column order, for compact comparisons.
std::vector<std::pair<std::string, std::string>> Cells(const TableRow& row) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& [name, value] : row.Cells()) out.emplace_back(name, value->ToString());
    return out;
}
using Cells_t = std::vector<std::pair<std::string, std::string>>;
}  // namespace

TEST(CsvSplitTest, FieldsSplitAtCommasFollowedByAnEvenNumberOfQuotes) {
    // A comma splits only where an even number of double quotes follows it on the line, so a
    // quoted comma stays in its field; every piece is kept, empty ones and quotes included.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {""}},
        {",", {"", ""}},
        {",,", {"", "", ""}},
        {"a,b,c", {"a", "b", "c"}},
        {"\"a,b\",c", {"\"a,b\"", "c"}},
        {"a,\"b,c\"", {"a", "\"b,c\""}},
        {"\"a\"\"b\",c", {"\"a\"\"b\"", "c"}},
        {"\"unclosed,a,b", {"\"unclosed", "a", "b"}},  // no quote after these commas
        {"a,b\",c", {"a,b\"", "c"}},                   // one quote after the first comma
        {"\"\",\"\",", {"\"\"", "\"\"", ""}},
        {"x,\"y\",\"z,w\",\"\"\"q\"\"\"", {"x", "\"y\"", "\"z,w\"", "\"\"\"q\"\"\""}},
        {"한글,\"가,나\",다", {"한글", "\"가,나\"", "다"}},
        {"a\"b\"c,d", {"a\"b\"c", "d"}},
        {",\"", {",\""}},
        {"\"\"\",\",", {"\"\"\",\"", ""}},
    };
    // For example, in "a,b",c the first comma has one quote after it and stays inside the field,
    // while the second has none and splits.
    for (const auto& [line, fields] : cases) EXPECT_EQ(Strings(CsvSplit::SplitFields(line)), fields) << line;
}

TEST(CsvSplitTest, LinesSplitAtEveryBreakWithCrLfAndLfCrAsOne) {
    // Two different break characters in a row count as one break, two equal ones as two. So
    // \r\n\r\n is two breaks and gives three empty lines, and a break at the end leaves an empty
    // last line.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\n", {"a", ""}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},  // \n\r first, then a lone \n
        {"\r\n\r\n", {"", "", ""}},
        {"a\r", {"a", ""}},
        {"\n\r\n\r", {"", "", ""}},
        {"x\r\n\ny\r", {"x", "", "y", ""}},
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(Strings(CsvSplit::SplitLines(text)), lines) << text;
}

TEST(CsvSplitTest, RandomTextLosesNothingAndSplitsFieldsByTheQuoteRule) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    const char alphabet[] = {'a', ',', '"', '\r', '\n', 'b', ' ', '\\'};
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        int length = static_cast<int>(rng() % 24);
        // The small alphabet makes breaks, quotes and commas frequent enough to meet in odd
        // combinations. sizeof equals the number of entries because a char is one byte.
        for (int i = 0; i < length; ++i) text += alphabet[rng() % sizeof alphabet];
        SCOPED_TRACE(text);
        // Lines: in order, without their breaks, and nothing but breaks between them.
        auto lines = CsvSplit::SplitLines(text);
        std::string joined, unbroken;
        size_t breaks = 0;
        for (char c : text) {
            if (c == '\r' || c == '\n')
                ++breaks;
            else
                unbroken += c;
        }
        for (auto line : lines) {
            ASSERT_EQ(line.find_first_of("\r\n"), std::string_view::npos);
            joined += line;
        }
        // Equal text with the breaks taken out shows that no other character was lost, added or
        // moved.
        ASSERT_EQ(joined, unbroken);
        // Each line boundary uses up one or two break characters, so the break count lies between
        // the number of boundaries and twice that number. For \r\n\r\n there are 4 characters and
        // 2 boundaries: 2 <= 4 <= 4. The subtraction cannot wrap, since even empty text gives one
        // line.
        ASSERT_LE(lines.size() - 1, breaks);
        ASSERT_GE(2 * (lines.size() - 1), breaks);
        // Fields: the commas between them are exactly those with an even number of quotes after them.
        for (auto line : lines) {
            auto fields = CsvSplit::SplitFields(line);
            std::string rebuilt;
            std::vector<size_t> splits;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i) {
                    // The length rebuilt so far is the offset in the line of the comma about to be
                    // added, which makes splits comparable with expected.
                    splits.push_back(rebuilt.size());
                    rebuilt += ',';
                }
                rebuilt += fields[i];
            }
            ASSERT_EQ(rebuilt, line);
            // Applies the quote rule directly, counting the quotes behind each comma afresh. This
            // is slow but simple, and independent of how SplitFields finds its answer.
            std::vector<size_t> expected;
            for (size_t i = 0; i < line.size(); ++i)
                if (line[i] == ',' &&
                    std::count(line.begin() + static_cast<std::ptrdiff_t>(i), line.end(), '"') % 2 == 0)
                    expected.push_back(i);
            ASSERT_EQ(splits, expected);
        }
    }
}

TEST(CsvSplitTest, CleansFields) {
    // All quotes at both ends go first, then \n written as two characters becomes a line break and
    // other backslashes vanish. The order shows in \"q\": its leading quote is shielded by the
    // backslash during trimming, so the result is "q with that quote kept. Doubled quotes inside
    // the text are not merged.
    const std::pair<const char*, const char*> cases[] = {
        {"\"a,b\"", "a,b"},
        {"\"\"\"x\"\"\"", "x"},
        {"say \"\"hi\"\"", "say \"\"hi"},
        {"line\\nbreak", "line\nbreak"},
        {"C:\\x", "C:x"},
        {"\"\\n\"", "\n"},
        {"\\\"q\\\"", "\"q"},
        {"", ""},
        {"\"", ""},
    };
    for (auto& [raw, clean] : cases) EXPECT_EQ(CsvSplit::CleanField(raw), clean) << raw;
}

TEST(TableValueTest, ConvertsNumbersLocaleIndependently) {
    // Whole numbers that fit 32 bits become ints, so 2147483647 is an int but 2147483648 a float,
    // printed with seven digits. Text that parses only in part, such as 1e or 1 2, stays text. So
    // do nan, inf and 1e50, which is too large for a float. Spaces around a number are ignored,
    // and a comma does not act as a decimal point.
    struct Case {
        const char* text;
        const char* kind;
        const char* form;
    } cases[] = {
        {"7", "int", "7"},
        {"007", "int", "7"},
        {" -12 ", "int", "-12"},
        {"+5", "int", "5"},
        {"2147483647", "int", "2147483647"},
        {"-2147483648", "int", "-2147483648"},
        {"2147483648", "float", "2.147484E+09"},
        {"1.50", "float", "1.5"},
        {".5", "float", "0.5"},
        {"5.", "float", "5"},
        {"-1e3", "float", "-1000"},
        {"2.5E-2", "float", "0.025"},
        {"1e", "text", "1e"},
        {"1,5", "text", "1,5"},
        {"nan", "text", "nan"},
        {"inf", "text", "inf"},
        {"1e50", "text", "1e50"},
        {"- 5", "text", "- 5"},
        {"", "text", ""},
        {"abc", "text", "abc"},
        {"0x10", "text", "0x10"},
        {"1 2", "text", "1 2"},
    };
    for (auto& c : cases) {
        TableValue v = TableValue::FromCleanText(c.text);
        std::string kind = v.IsInt() ? "int" : v.IsFloat() ? "float" : "text";
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ(v.ToString(), c.form) << c.text;
    }
}

TEST(CsvReaderParseTest, RowsFollowTheHeader) {
    // The first line names the columns, and rows follow until a line whose first field is empty,
    // which a blank line also is. Anything after that line is not read: in the third case row 3,C
    // is lost because of the line before it. When a column name occurs twice, the last value the
    // row really has is kept.
    struct Case {
        const char* name;
        const char* text;
        std::vector<Cells_t> rows;
    } cases[] = {
        {"final line break ends the table", "No,Name\n1,Bob\n", {{{"No", "1"}, {"Name", "Bob"}}}},
        {"blank line in the middle ends the table",
         "No,Name\r\n1,A\r\n\r\n2,B\r\n",
         {{{"No", "1"}, {"Name", "A"}}}},
        {"empty first field ends the table", "No,Name\n1,A\n,B\n3,C", {{{"No", "1"}, {"Name", "A"}}}},
        {"extra fields are dropped, missing ones absent",
         "A,B\n1,2,3\n4",
         {{{"A", "1"}, {"B", "2"}}, {{"A", "4"}}}},
        {"quoted comma stays one field", "A,B\n\"x,y\",2", {{{"A", "x,y"}, {"B", "2"}}}},
        {"later duplicate column wins", "No,No\n1,2", {{{"No", "2"}}}},
        {"a short row keeps the duplicate it has", "No,Name,No\n1,A", {{{"No", "1"}, {"Name", "A"}}}},
        {"header names kept as written", "\"No\", Name\n1,2", {{{"\"No\"", "1"}, {" Name", "2"}}}},
        {"one line only", "No,Name", {}},
        {"empty text", "", {}},
        {"empty first data line", "No\n\n1", {}},
    };
    for (auto& c : cases) {
        TableRows rows = CSVReader::ParseData(c.text);
        std::vector<Cells_t> got;
        for (auto& row : rows) got.push_back(Cells(row));
        EXPECT_EQ(got, c.rows) << c.name;
    }
    TableRows rows = CSVReader::ParseData("No,Text\n3,C:\\x\\nnext");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].line, 2);
    EXPECT_EQ(rows[0].Find("Text")->AsText(), "C:x\nnext");
    EXPECT_TRUE(rows[0].Find("No")->IsInt());
}

TEST(CsvReaderParseTest, ReportTellsWhatABlankLineCutOff) {
    auto report = CSVReader::ParseDataReport("No\n1\n\n2\n\n3\n");
    EXPECT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.endLine, 3);
    EXPECT_EQ(report.ignoredLines, (std::vector<int>{4, 6}));
    auto clean = CSVReader::ParseDataReport("No\n1\n2\n\n");
    // Blank lines at the end cut nothing off, so no end line is reported and the value is 0.
    EXPECT_EQ(clean.endLine, 0);
    EXPECT_TRUE(clean.ignoredLines.empty());
}

TEST(CsvReaderEncodingTest, ByteOrderMarks) {
    using E = CSVReader::FileEncoding;
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero bytes inside the literals; a plain C string would end at the
    // first one. An incomplete mark such as EF BB counts as no mark.
    const std::pair<std::string_view, std::optional<E>> cases[] = {
        {"\xEF\xBB\xBFNo"sv, E::UTF8},
        {"\xFE\xFF\x00N"sv, E::BigEndianUnicode},
        {"\x00\x00\xFE\xFF"sv, E::UTF32},
        {"+/v8"sv, E::UTF7},
        {"\xFF\xFEN\x00"sv, E::Unicode},
        {"\xEF\xBB"sv, std::nullopt},
        {""sv, std::nullopt},
        {"No,Name"sv, std::nullopt},
    };
    for (auto& [bytes, encoding] : cases) EXPECT_EQ(CSVReader::GetFileEncoding(bytes), encoding);
    EXPECT_STREQ(CSVReader::WebName(E::UTF8), "utf-8");
}

TEST(CsvReaderEncodingTest, Utf8NeedsItsMarkElseTheTextIsEucKr) {
    EXPECT_EQ(CSVReader::DecodeBytes("\xEF\xBB\xBFNo,\xED\x95\x9C"), "No,한");
    EXPECT_EQ(CSVReader::DecodeBytes("No,\xC7\xD1\xB1\xDB"), "No,한글");  // EUC-KR
    // UTF-8 without its mark is read as EUC-KR, which turns 한 (ED 95 9C) into other text.
    std::string misread = CSVReader::DecodeBytes("No,\xED\x95\x9C");
    // The exact wrong text is left open; what matters is that it differs while the ASCII part
    // before it survives.
    EXPECT_NE(misread, "No,한");
    EXPECT_EQ(misread.substr(0, 3), "No,");
    EXPECT_EQ(CSVReader::DecodeBytes("plain"), "plain");
}

class CsvReaderFileTest : public ::testing::Test {
protected:
    FreshGame fresh;
    TempContent content;
};

TEST_F(CsvReaderFileTest, ReadNewCallsBackOnceBeforeReturning) {
    content.Write("Table/Table_Test.csv", "\xEF\xBB\xBFNo,Name\r\n1,\xEA\xB0\x80\r\n");
    int calls = 0;
    std::optional<TableRows> got;
    // The callback captures locals by reference, which works because ReadNew calls it before
    // returning. The path is given without .csv; the reader adds it.
    CSVReader::GetOrCreate()->ReadNew("Table/Table_Test", [&](std::optional<TableRows> rows) {
        ++calls;
        got = std::move(rows);
    });
    EXPECT_EQ(calls, 1);
    // Must stop the test here if nothing came back, because the next line dereferences the
    // optional.
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ(Cells((*got)[0]), (Cells_t{{"No", "1"}, {"Name", "가"}}));
}

TEST_F(CsvReaderFileTest, MissingFileLogsAndGivesNone) {
    engine::LogCapture log;
    int calls = 0;
    // A missing file still triggers the callback exactly once, with an empty optional, so a caller
    // waiting for an answer gets one.
    CSVReader::GetOrCreate()->ReadNew("Table/Table_Missing", [&](std::optional<TableRows> rows) {
        ++calls;
        EXPECT_FALSE(rows);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("no file Table/Table_Missing"));
}

TEST_F(CsvReaderFileTest, ReadKeepsRawFieldsAndRead2KeepsColumnOrder) {
    content.Write("Table/Raw.csv", "A,B\n\"q\",x\\ny\n\"007\",2,9\n");
    // Read leaves quotes and backslashes in place, so even "007" stays text with its quotes.
    TableRows raw = CSVReader::GetOrCreate()->Read("Table/Raw");
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[0].Find("A")->AsText(), "\"q\"");
    EXPECT_EQ(raw[0].Find("B")->AsText(), "x\\ny");
    EXPECT_EQ(raw[1].Find("A")->AsText(), "\"007\"");
    // Read2 cleans and converts: "007" becomes the int 7. Values are found by position instead of
    // by name, and the third field, 9, is dropped because the header has two columns.
    auto rows = CSVReader::GetOrCreate()->Read2("Table/Raw");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0],
              (std::vector<TableValue>{TableValue(std::string("q")), TableValue(std::string("x\ny"))}));
    EXPECT_EQ(rows[1], (std::vector<TableValue>{TableValue(7), TableValue(2)}));
}

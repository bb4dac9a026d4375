#pragma once
#include <string>
#include <string_view>
#include <vector>

// The table text format. These functions give exactly the splits of the reader's two patterns:
//   lines:  \r\n|\n\r|\n|\r                          (tried in that order at each position)
//   fields: ,(?=(?:[^"]*"[^"]*")*(?![^"]*"))         (a comma followed by an even number of
//                                                     double quotes up to the end of the line)
// without a regular-expression engine. Every piece is kept, empty ones included.
namespace CsvSplit {

std::vector<std::string_view> SplitLines(std::string_view text);
std::vector<std::string_view> SplitFields(std::string_view line);
// Appends to OUT instead of returning a new list (the loading loop reuses one list).
void SplitFields(std::string_view line, std::vector<std::string_view>& out);

// Field cleaning: trim quotes at both ends, turn backslash + n into a line break, trim quotes
// again, drop every other backslash.
std::string CleanField(std::string_view field);

}  // namespace CsvSplit

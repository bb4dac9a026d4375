/*
 * Cuts table text into lines and lines into fields, then cleans single fields. The split functions
 * copy no characters: their pieces are views, so the text passed in must outlive them, while
 * CleanField returns a string of its own. Lines have to be split first, because the quote count
 * that decides about commas covers exactly one line.
 */
#include "game/data/CsvSplit.h"

#include <algorithm>

namespace CsvSplit {

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        // A mixed pair is one break, two equal characters are two: "a\r\n\nb" gives "a", "" and
        // "b".
        size_t breakLength = 1;
        if (i + 1 < text.size()) {
            char next = text[i + 1];
            if ((c == '\r' && next == '\n') || (c == '\n' && next == '\r')) breakLength = 2;
        }
        lines.push_back(text.substr(start, i - start));
        i += breakLength;
        start = i;
    }
    // Text that ends in a break gives a last empty line, and empty text gives one empty line.
    lines.push_back(text.substr(start));
    return lines;
}

void SplitFields(std::string_view line, std::vector<std::string_view>& out) {
    // A comma splits when the quotes after it are even in number, i.e. when the quotes before
    // it have the same parity as all quotes of the line.
    const size_t totalQuotes = static_cast<size_t>(std::count(line.begin(), line.end(), '"'));
    // In a,"b,c",d the total is 2: the outer commas have 2 and 0 quotes after them and split, the
    // inner one has 1 and stays.
    size_t quotesSeen = 0, start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            ++quotesSeen;
        } else if (c == ',' && ((totalQuotes - quotesSeen) & 1) == 0) {
            out.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(line.substr(start));
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> out;
    SplitFields(line, out);
    return out;
}

namespace {
std::string_view TrimQuotes(std::string_view s) {
    while (!s.empty() && s.front() == '"') s.remove_prefix(1);
    while (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return s;
}
}  // namespace

std::string CleanField(std::string_view field) {
    std::string_view trimmed = TrimQuotes(field);
    // Most fields hold no backslash: trimming again then changes nothing.
    if (trimmed.find('\\') == std::string_view::npos) return std::string(trimmed);
    std::string text;
    text.reserve(trimmed.size());
    for (size_t i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] == '\\' && i + 1 < trimmed.size() && trimmed[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += trimmed[i];
        }
    }
    std::string_view again = TrimQuotes(text);
    std::string out;
    out.reserve(again.size());
    // Backslashes go only after the trimming, so a quote behind a leading backslash survives: \"a
    // becomes "a.
    for (char c : again)
        if (c != '\\') out += c;
    return out;
}

}  // namespace CsvSplit

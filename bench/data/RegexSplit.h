#pragma once
// The literal regular-expression form of the table splitter (std::regex, ECMAScript), kept as
// the reference that the hand-written splitter is measured and checked against. Like a regex
// split, it keeps every piece, empty ones at the ends included.
#include <regex>
#include <string>
#include <vector>

namespace RegexSplit {

inline const std::regex& LinePattern() {
    static const std::regex re("\\r\\n|\\n\\r|\\n|\\r");
    return re;
}
inline const std::regex& FieldPattern() {
    static const std::regex re(",(?=(?:[^\"]*\"[^\"]*\")*(?![^\"]*\"))");
    return re;
}

inline std::vector<std::string> Split(const std::string& text, const std::regex& re) {
    std::vector<std::string> out;
    auto last = text.begin();
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
        out.emplace_back(last, (*it)[0].first);
        last = (*it)[0].second;
    }
    out.emplace_back(last, text.end());
    return out;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    return Split(text, LinePattern());
}
inline std::vector<std::string> SplitFields(const std::string& line) {
    return Split(line, FieldPattern());
}

}  // namespace RegexSplit

/*
 * Splits a URL-encoded form into decoded names and values, or gives up on the whole body at the
 * first fault. ParseForm cuts at '&' and '=' before DecodeFormComponent runs, so an escaped
 * separator such as "%26" stays part of its value.
 */
#include "server/FormParser.h"

#include <algorithm>

namespace leaderboard {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The view points into the stored string, so it must not outlive the form or be kept across a call
// to Add.
std::optional<std::string_view> FormFields::Get(std::string_view name) const {
    for (const auto& [key, value] : fields) {
        if (key == name) return std::string_view(value);
    }
    return std::nullopt;
}

std::optional<std::string> DecodeFormComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" fails here, while "%41" yields 4 * 16 + 1
            // = 65, an 'A'.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = HexValue(text[i + 1]);
            int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<FormFields> ParseForm(std::string_view body, std::string& error, const FormLimits& limits) {
    FormFields form;
    if (body.size() > limits.maxBody) {
        error = "body too large";
        return std::nullopt;
    }
    size_t start = 0;
    size_t count = 0;
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) {
            // "a=1&&b=2" and a trailing '&' are tolerated, as browsers send them.
            if (end == body.size()) break;
            continue;
        }
        if (++count > limits.maxFields) {
            error = "too many fields";
            return std::nullopt;
        }
        // Only the first '=' splits, so "a=b=c" has the value "b=c"; a pair without one is a name
        // with an empty value.
        size_t eq = pair.find('=');
        std::string_view rawName = pair.substr(0, eq);
        std::string_view rawValue = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        auto name = DecodeFormComponent(rawName);
        auto value = DecodeFormComponent(rawValue);
        if (!name || !value) {
            error = "broken percent escape";
            return std::nullopt;
        }
        if (name->empty()) {
            error = "empty field name";
            return std::nullopt;
        }
        // Lengths are those of the decoded text, so "%41" counts as one.
        if (name->size() > limits.maxNameLength || value->size() > limits.maxValueLength) {
            error = "field too long";
            return std::nullopt;
        }
        // The cast keeps bytes from 0x80 up, as in UTF-8, from turning negative where char is
        // signed and being refused. Running before the repeat check, this also keeps control
        // characters out of the error text that quotes the name.
        if (std::any_of(name->begin(), name->end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
            error = "control character in field name";
            return std::nullopt;
        }
        if (form.Get(*name)) {
            error = "repeated field " + *name;
            return std::nullopt;
        }
        form.Add(std::move(*name), std::move(*value));
        if (end == body.size()) break;
    }
    return form;
}

}  // namespace leaderboard

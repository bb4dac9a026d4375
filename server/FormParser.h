#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace leaderboard {

// The fields of one URL-encoded form body, in the order they were sent.
class FormFields {
public:
    void Add(std::string name, std::string value) { fields.emplace_back(std::move(name), std::move(value)); }
    // The value of a field, or nothing when the form does not carry it.
    std::optional<std::string_view> Get(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& All() const { return fields; }

private:
    std::vector<std::pair<std::string, std::string>> fields;
};

struct FormLimits {
    size_t maxBody = 2048;
    size_t maxFields = 16;
    size_t maxNameLength = 32;
    size_t maxValueLength = 512;
};

// Parses an application/x-www-form-urlencoded body ("a=1&b=x%20y"). Fails, naming the reason in
// `error`, on a body or field over the limits, a broken percent escape, an empty or repeated field
// name, or a decoded byte below 0x20 in a name; an empty body is an empty form.
std::optional<FormFields> ParseForm(std::string_view body, std::string& error, const FormLimits& limits = {});

// Decodes one form component: '+' is a space, "%XX" is the byte XX. Nothing on a broken escape.
std::optional<std::string> DecodeFormComponent(std::string_view text);

}  // namespace leaderboard

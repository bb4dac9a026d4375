/*
 * Translates key names to key codes and back. Both directions use kNames, where a name's position
 * is the number of its key code, so the table must keep the order of the enum and a new key needs
 * its name in the same place. kAliases adds other spellings for reading only.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {
namespace {

// clang-format off
constexpr std::array<const char*, static_cast<size_t>(KeyCode::Count)> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Escape", "Return", "Space", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Quote", "Comma", "Period", "Slash",
    "BackQuote", "KeypadEnter",
};
// clang-format on

constexpr std::pair<const char*, KeyCode> kAliases[] = {
    {"Esc", KeyCode::Escape},          {"Back", KeyCode::Escape},     {"Enter", KeyCode::Return},
    {"Up", KeyCode::UpArrow},          {"Down", KeyCode::DownArrow},  {"Left", KeyCode::LeftArrow},
    {"Right", KeyCode::RightArrow},    {"Shift", KeyCode::LeftShift}, {"Ctrl", KeyCode::LeftControl},
    {"Control", KeyCode::LeftControl}, {"Alt", KeyCode::LeftAlt},     {"Del", KeyCode::Delete},
};

// The sizes are compared first, so one index fits both strings and "Back" does not match
// "Backspace". The unsigned char casts are needed because std::tolower is undefined for negative
// values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    // Relies on Alpha0 to Alpha9 being consecutive: "7" gives Alpha0 + 7, which is Alpha7.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    // Starts at 1 to pass over "None", which ends up as KeyCode::None below, like an empty or
    // unknown name.
    for (size_t i = 1; i < kNames.size(); ++i)
        if (EqualsNoCase(name, kNames[i])) return static_cast<KeyCode>(i);
    for (const auto& [alias, key] : kAliases)
        if (EqualsNoCase(name, alias)) return key;
    return KeyCode::None;
}

// Gives the table's spelling, never an alias, so "esc" read and written back becomes "Escape".
std::string KeyName(KeyCode key) {
    auto index = static_cast<size_t>(key);
    return index < kNames.size() ? kNames[index] : "None";
}

}  // namespace engine

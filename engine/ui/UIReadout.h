#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace engine::ui {

// Reads widget state by name, for the automation driver and for debugging: "active", "text",
// "value", "fill", "color", "sprite", "interactable", "alpha", "fontSize", "caret", "focused",
// "normalized", "position", "size", and any field a module exposes.
class UIReadout {
public:
    // The value of FIELD on NODE as text; none (with ERROR) when the node has nothing to read.
    static std::optional<std::string> Read(Node& node, const std::string& field, std::string& error);
    // Adds a readable field. READ returns none when NODE has no such thing.
    static void Expose(const std::string& field, std::function<std::optional<std::string>(Node&)> read);
    static std::vector<std::string> Fields();
    // True when ACTUAL reads as EXPECTED: numbers (and lists of numbers) within 0.001, colours
    // ignoring case, booleans as true/false/1/0, otherwise exactly.
    static bool Matches(const std::string& expected, const std::string& actual);
    // The tree under NODE, one node a line: name, activity and what its widgets show.
    static std::string Dump(Node& node, int indent = 0);
    static std::string FormatNumber(double v);
};

}  // namespace engine::ui

#pragma once
#include <string>

// A fault in a designer table, located for the designer: "Table/Table_X.csv:12:4: message".
// Lines and columns count from 1; the column is the field's position in the line, 0 when the
// fault is the whole line or file.
struct TableProblem {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;
    // A warning names data the game reads without failing but very likely not as meant.
    bool warning = false;

    std::string ToString() const {
        std::string out = file;
        if (line > 0) out.append(":").append(std::to_string(line));
        if (line > 0 && column > 0) out.append(":").append(std::to_string(column));
        out.append(warning ? ": warning: " : ": ").append(message);
        return out;
    }
};

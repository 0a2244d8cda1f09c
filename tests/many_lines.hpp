#pragma once

#include <string>

// Far more than a pipe holds and than the program writes at once, as lines
// of the program's own: a write of it is cut short and taken in pieces,
// with line ends on every side of each cut.
inline std::string manyLines() {
    std::string text;
    for (int line = 0; line < 20000; ++line) {
        text += "Stack [ " + std::to_string(line) + " ]= " + std::to_string(-line) + "\n";
    }
    return text;
}

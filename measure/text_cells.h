// The pages' text: cells padded on the left to the widths of their columns
// (CP932 bytes, one a column) and text printed at a place in a colour.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/services/platform.h"

inline std::string padLeft(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The cells, each padded to the width of its column, from column `first` on.
template <class Width, std::size_t N>
std::string padCells(const std::vector<std::string>& cells, const Width (&widths)[N], std::size_t first = 0) {
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i)
        row += padLeft(cells[i], static_cast<std::size_t>(widths[first + i]));
    return row;
}

inline void printAt(int row, int column, int colour, const std::string& text) {
    setTextColor(colour);
    moveTextCursor(row, column);
    printText(text);
}

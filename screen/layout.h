// The pieces every screen's layout table is made of: rectangles of plane dots
// and buttons. A screen keeps one table of its buttons, and both its drawing
// and its hit-test read it.
#pragma once

#include <span>
#include <string>

#include "texts/texts.h"

// A rectangle of plane dots, both corners included.
struct Rect {
    int left, top, right, bottom;
    constexpr bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// One button: the dots a click on it may be released on, the key it stands
// for (a key code, screen/keys.h: a letter in either case or as its kana, a
// one-byte key, or a cursor key or HELP), and where its label (a text id)
// and key hint are printed (text row and column).
struct Button {
    Rect rect;
    int key;
    int row, column;
    TextId label;
    const std::string& hint;
};

// One text of a screen: where it is printed (text row and column), in which
// colour, which text (it may take textWidth(id) columns), and whether the
// text cursor goes on to the next row after it.
struct TextItem {
    int row, column;
    int colour;
    TextId id;
    bool endsLine = false;
    constexpr int width() const { return textWidth(id); }
    // The same place and colour with another text (one of a few choices).
    constexpr TextItem with(TextId other) const { return {row, column, colour, other, endsLine}; }
};

// Moves the text cursor to the item, sets its colour and prints its text, the
// values in its slots.
void printItem(const TextItem& item, std::initializer_list<std::string_view> values = {});

// The key of the first button whose rectangle holds (x, y), or 0.
inline int buttonKeyAt(std::span<const Button> buttons, int x, int y) {
    for (const Button& b : buttons)
        if (b.rect.contains(x, y)) return b.key;
    return 0;
}

// Prints each button's label in white and its key hint in yellow, in table
// order (the text cursor moved before the ink is set).
void printButtonLabels(std::span<const Button> buttons);

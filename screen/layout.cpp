/*
 * Prints buttons and text items from the layout tables, setting cursor and colour before each
 * text.
 */
#include "screen/layout.h"

#include "platform/services/platform.h"

void printButtonLabels(std::span<const Button> buttons) {
    for (const Button& b : buttons) {
        moveTextCursor(b.row, b.column);
        setTextColor(7);
        printText(paddedText(b.label));
        // The hint has no position of its own; it continues where the padded label ends.
        setTextColor(6);
        printText(b.hint);
    }
}

void printItem(const TextItem& item, std::initializer_list<std::string_view> values) {
    moveTextCursor(item.row, item.column);
    setTextColor(item.colour);
    const std::string filled = values.size() == 0 ? text(item.id) : fillText(item.id, values);
    if (item.endsLine)
        printLine(filled);
    else
        printText(filled);
}

/*
 * Prints buttons with one cursor move each; the hint starts wherever the label leaves the cursor.
 */
#include "screen/layout.h"

#include "platform/services/platform.h"

void printButtonLabels(std::span<const Button> buttons) {
    for (const Button& b : buttons) {
        moveTextCursor(b.row, b.column);
        setTextColor(7);
        printText(b.label);
        setTextColor(6);
        printText(b.hint);
    }
}

/*
 * Prints the current settings and shows or hides the hint page, both from the values in state.
 * drawStatusLine only reads them, so it has to be called again after a setting changes.
 * toggleHintPage also flips hintVisible, so each call does the opposite of the one before.
 */
#include "screen/status.h"

#include <cstdio>
#include <string>

#include "platform/services/platform.h"
#include "screen/main_layout.h"
#include "state/globals.h"

namespace {

// A step angle as it reads in the status line: shortest decimal form with a
// leading zero, right-aligned in 4 columns (" 0.5", "0.25", "  20").
std::string stepAngleText(int16_t index) {
    char buffer[32];
    // The index is not checked here; it must lie within stepAngleTable.
    std::snprintf(buffer, sizeof buffer, "%4g", static_cast<double>(stepAngleTable[index]));
    return buffer;
}

std::string spacingText(float spacing) {
    char buffer[32];
    // Rounds to a whole number in at least two columns: 5 reads " 5" and 7.6 reads " 8".
    std::snprintf(buffer, sizeof buffer, "%2.0f", static_cast<double>(spacing));
    return buffer;
}

}  // namespace

void drawStatusLine() {
    printItem(
        kStatusShadingText.with(state::strongContrast != 0 ? TextId::StatusShadingStrong : TextId::StatusShadingSoft),
        {stepAngleText(state::shadingStepIndex)});
    printItem(kStatusRotationText.with(state::rotationSound != 0 ? TextId::StatusRotationSound
                                                                 : TextId::StatusRotationSilent),
              {stepAngleText(state::rotationStepIndex)});
    if (state::gridVisible == 1) {
        printItem(kStatusGridText, {spacingText(state::gridSpacing)});
        printItem(kStatusBindingText.with(state::gridBinding == 1 ? TextId::StatusGridBound : TextId::StatusGridFree));
    } else {
        // With the grid off, this text takes the place of the binding and no spacing is printed.
        printItem(kStatusBindingText.with(TextId::StatusGridOff));
    }
}

void toggleHintPage() {
    if (state::hintVisible == 0) {
        const Rect& box = kHintPageBox;
        drawBox(box.left, box.top, box.right, box.bottom, 3);
        // Filled one dot inside the box on every side, so the frame just drawn keeps its colour.
        fillBox(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, 5);
        for (const TextItem& item : kHintTexts) printItem(item);
        state::hintVisible = 1;
    } else {
        // One dot wider on the left, as it always was.
        fillBox(kHintPageBox.left - 1, kHintPageBox.top, kHintPageBox.right, kHintPageBox.bottom, 0);
        setTextColor(0);
        // Both end columns count, hence the + 1: a first column of 50 would need 30 blanks to
        // reach column 79.
        const std::string blanks(79 - kHintColumn + 1, ' ');
        for (int row = 1; row <= 14; ++row) {
            moveTextCursor(row, kHintColumn);
            printText(blanks);
        }
        state::hintVisible = 0;
    }
}

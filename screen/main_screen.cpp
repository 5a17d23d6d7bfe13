#include "screen/main_screen.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/services/platform.h"
#include "screen/axis_text.h"
#include "screen/main_layout.h"
#include "screen/page.h"
#include "screen/status.h"
#include "state/globals.h"
#include "state/sheet.h"

namespace {

// The text shown at the right of the title bar, kept with every character
// code raised by 21 and decoded when the screen is drawn.
constexpr int kTitleShift = 21;
constexpr std::array<char, 16> encodeTitle(const char (&plain)[17]) {
    std::array<char, 16> stored{};
    for (int i = 0; i < 16; ++i) stored[i] = static_cast<char>(plain[i] + kTitleShift);
    return stored;
}
constexpr std::array<char, 16> kStoredTitle = encodeTitle(" rokuro ver 1.0 ");

std::string decodeTitle() {
    std::string text;
    for (char c : kStoredTitle) text += static_cast<char>(static_cast<unsigned char>(c) - kTitleShift);
    return text;
}

// The background, the lines and the title cell of a frame of buttons.
void drawButtonFrame(const ButtonFrame& f) {
    const Rect& b = f.background;
    fillBox(b.left, b.top, b.right, b.bottom, 5);
    for (int y = f.lineTop; y <= f.lineBottom(); y += f.cellHeight) drawLine(b.left, y, f.lineRight(), y, 6);
    for (int x = f.lineLeft; x <= f.lineRight(); x += f.cellWidth) drawLine(x, f.lineTop, x, f.lineBottom(), 6);
    fillBox(f.title.left, f.title.top, f.title.right, f.title.bottom, 2);
}

void drawOperationPanel() {
    drawButtonFrame(kPanelFrame);
    printItem(kPanelTitleText);
    printButtonLabels(panelButtons());
}

void drawToolbox() {
    drawButtonFrame(kToolboxFrame);
    printItem(kToolboxTitleText);
    printButtonLabels(toolboxButtons());
}

// Grid points every gridSpacing dots left of the axis and upwards from the
// sheet's bottom edge.
void drawGrid() {
    const float s = state::gridSpacing;
    if (!(s > 0)) return;  // a spacing of 0 would never end
    for (float u = 0; u <= 300; u += s)
        for (float w = -120; w <= 120; w += s) setPoint(sheetToScreenX(u), sheetToScreenY(w), 0);
}

}  // namespace

void drawPointCount() {
    char count[16], most[16];
    std::snprintf(count, sizeof count, "%3d", state::pointIndex());
    std::snprintf(most, sizeof most, "%3d", kMaxPoints);
    printItem(kPointCountText, {count, most});
}

void drawMainScreen() {
    clearScreen();
    const std::string title = decodeTitle();

    drawTitleBar(TextId::TitleBar);

    drawStatusLine();

    fillBox(kSheetLabelBox.left, kSheetLabelBox.top, kSheetLabelBox.right, kSheetLabelBox.bottom, 4);
    printItem(kSheetLabelText);

    fillBox(kSheet.right, kSheet.bottom, kSheet.left, kSheet.top, 5);

    drawPointCount();

    drawAxisOnSheet();

    printItem(kDataNameText);
    const bool named = state::dataName != "";
    const std::string& name = named ? state::dataName : text(TextId::DataNameNone);
    fillBox(0, kDataNameBandTop, 8.0f * static_cast<float>(name.size()) + kDataNameBandExtra, kDataNameBandBottom,
            named ? 6 : 14);
    printText(name);

    moveTextCursor(kVersionText.row, kVersionText.column);
    setTextColor(kVersionText.colour);
    printText(title);

    // Redraw the hint page in its current state: toggling inverts the flag
    // back and draws or blanks the page accordingly.
    state::hintVisible = state::hintVisible == 1 ? 0 : 1;
    toggleHintPage();

    drawOperationPanel();
    drawToolbox();

    if (state::gridVisible == 1) drawGrid();
}

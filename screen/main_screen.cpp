#include "screen/main_screen.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/services/platform.h"
#include "screen/main_layout.h"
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
    moveTextCursor(23, 1);
    setTextColor(0);
    printText("  操 作  パ ネ ル"_sj);

    printButtonLabels(panelButtons());
}

void drawToolbox() {
    drawButtonFrame(kToolboxFrame);
    moveTextCursor(16, 43);
    setTextColor(0);
    printLine(" ツール ボックス"_sj);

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
    char text[64];
    std::snprintf(text, sizeof text, "%3d points  (max %3d)", state::pointIndex(), kMaxPoints);
    moveTextCursor(5, 16);
    setTextColor(2);
    printLine(text);
}

void drawMainScreen() {
    clearScreen();
    const std::string title = decodeTitle();

    fillBox(0, 0, 318, 16, 3);
    setTextColor(0);
    printText(" ミラフォルテンバーグス"_sj);

    drawStatusLine();

    fillBox(20, 60, 106, 79, 4);
    moveTextCursor(5, 4);
    setTextColor(0);
    printText("描画シート"_sj);

    fillBox(kSheet.right, kSheet.bottom, kSheet.left, kSheet.top, 5);

    drawPointCount();

    fillBox(272, 48, 319, 63, 2);
    moveTextCursor(4, 35);
    setTextColor(0);
    printLine("回転軸"_sj);

    drawLine(kAxisScreenX, 24, kAxisScreenX, 345, 2);

    setTextColor(1);
    moveTextCursor(3, 1);
    printText(" データ名："_sj);
    if (state::dataName != "") {
        fillBox(0, 30, 8.0f * static_cast<float>(state::dataName.size()) + 95, 49, 6);
        printText(state::dataName);
    } else {
        const std::string& none = "《決まっていない》"_sj;
        fillBox(0, 30, 8.0f * static_cast<float>(none.size()) + 95, 49, 14);
        printText(none);
    }

    moveTextCursor(1, 24);
    setTextColor(1);
    printText(title);

    // Redraw the hint page in its current state: toggling inverts the flag
    // back and draws or blanks the page accordingly.
    state::hintVisible = state::hintVisible == 1 ? 0 : 1;
    toggleHintPage();

    drawOperationPanel();
    drawToolbox();

    if (state::gridVisible == 1) drawGrid();
}

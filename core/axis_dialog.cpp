/*
 * Shows the dialog for the axis the profile turns about and stores the choice as an edit of the
 * drawing. axisDialog draws the window, waits for one button and builds an axis from it; every
 * choice ends in setAxis, the one place here that writes the profile's axis. The choices that need
 * a value first ask for a number, and Enter alone leads to picking on the sheet instead. Picking
 * redraws the main screen over the dialog and runs pickSheetPoint, where giving up leaves the axis
 * as it was. Typed lengths are in cm and picked points in sheet dots, so only the typed ones are
 * scaled.
 */
#include "core/axis_dialog.h"

#include <algorithm>
#include <span>
#include <string>

#include "core/editing.h"
#include "platform/services/platform.h"
#include "platform/text/basic_number.h"
#include "platform/text/cp932.h"
#include "screen/axis_text.h"
#include "screen/keys.h"
#include "screen/layout.h"
#include "screen/main_layout.h"
#include "screen/main_screen.h"
#include "screen/message_row.h"
#include "screen/mouse.h"
#include "screen/page.h"
#include "state/edits.h"
#include "state/globals.h"
#include "state/sheet.h"

namespace {

// ---- the dialog's table -------------------------------------------------------

constexpr Rect kWindow{72, 20, 590, 318};
// kColumns is a width, not a last column: the text area runs from column 10 to column 74.
constexpr int kFirstRow = 2, kLastRow = 20, kFirstColumn = 10, kColumns = 65;
constexpr TextItem kTitle{3, 12, 7, TextId::AxisDialogTitle};
constexpr TextItem kCurrent{5, 12, 7, TextId::AxisDialogCurrent};
constexpr TextItem kNotes[] = {
    {7, 46, 7, TextId::AxisNote1},  {8, 46, 7, TextId::AxisNote2},  {9, 46, 7, TextId::AxisNote3},
    {10, 46, 7, TextId::AxisNote4}, {11, 46, 7, TextId::AxisNote5},
};
constexpr int kPromptRow = 17, kPromptColumn = 12;

// A button on text row `row`, its label from column 12 (28 columns, then the
// key hint).
constexpr Rect buttonRect(int row) { return {88, 16 * (row - 1), 351, 16 * row - 1}; }

std::span<const Button> buttons() {
    // Static because the returned span only points into the table, which must outlive the call.
    static const Button table[] = {
        {buttonRect(7), 'Y', 7, 12, TextId::AxisChoiceY, "[Y]"_sj},
        {buttonRect(9), 'H', 9, 12, TextId::AxisChoiceH, "[H]"_sj},
        {buttonRect(11), 'X', 11, 12, TextId::AxisChoiceX, "[X]"_sj},
        {buttonRect(13), 'K', 13, 12, TextId::AxisChoiceK, "[K]"_sj},
        {buttonRect(15), 'P', 15, 12, TextId::AxisChoiceP, "[P]"_sj},
        {buttonRect(19), 'Q', 19, 12, TextId::DialogClose, "[Q]"_sj},
    };
    return table;
}

void drawWindow() {
    fillBox(kWindow.left, kWindow.top, kWindow.right, kWindow.bottom, 2);
    drawBox(kWindow.left, kWindow.top, kWindow.right, kWindow.bottom, 6);
    // Blanks in an ink colour clear the cells and let the window show through.
    setTextColor(7);
    const std::string blanks(kColumns, ' ');
    for (int row = kFirstRow; row <= kLastRow; ++row) {
        moveTextCursor(row, kFirstColumn);
        printText(blanks);
    }
    printItem(kTitle);
    printItem(kCurrent, {axisName(state::profile.axis)});
    for (const TextItem& note : kNotes) printItem(note);
    drawPageButtons(buttons(), kPageStyle);
}

// ---- typing a value -----------------------------------------------------------

enum class Reply { Value, Pick };

// Asks for a number on the prompt row until one comes, or Enter alone.
Reply askNumber(TextId prompt, float& value) {
    for (;;) {
        setTextColor(7);
        moveTextCursor(kPromptRow, kPromptColumn);
        // Blanks the previous reply before asking again: 65 - 12 + 10 = 63 columns, from column 12
        // to column 74.
        printText(std::string(kColumns - kPromptColumn + kFirstColumn, ' '));
        moveTextCursor(kPromptRow, kPromptColumn);
        const std::string reply = inputLine(text(prompt), InputKind::Text).text;
        // Must come before the parse, so that Enter alone means picking and is not refused as a
        // bad number.
        if (reply.empty()) return Reply::Pick;
        if (parseBasicNumber(reply, value, ExponentLetters::EorD)) return Reply::Value;
        moveTextCursor(kPromptRow + 1, kPromptColumn);
        setTextColor(6);
        printText(text(TextId::AxisNotNumber));
    }
}

// Sheet units per typed centimetre: 2.5 typed for h puts the axis at x = 25.
constexpr float kDotsPerCm = 10;

// ---- picking on the sheet -----------------------------------------------------

// The sheet with the profile, and what to pick on the message row.
void showSheetFor(TextId what) {
    drawMainScreen();
    drawProfile();
    showMessage(text(what), 6);
}

bool pickFor(TextId what, float& x, float& y) {
    showSheetFor(what);
    return pickSheetPoint(state::previousVertexX, state::previousVertexY, x, y);
}

// The new axis, as an edit of the drawing.
void setAxis(const Axis& axis) {
    // Returns before beginEdit, so an unusable axis or the one already set starts no edit.
    if (!isUsableAxis(axis) || sameAxis(axis, state::profile.axis)) return;
    state::beginEdit();
    state::profile.axis = axis;
}

// x = h (vertical) or y = k: typed in cm or picked.
void chooseParallel(bool vertical) {
    float value = 0;
    if (askNumber(vertical ? TextId::AxisPromptH : TextId::AxisPromptK, value) == Reply::Value) {
        setAxis(vertical ? verticalAxis(value * kDotsPerCm) : horizontalAxis(value * kDotsPerCm));
        return;
    }
    float x = 0, y = 0;
    if (!pickFor(vertical ? TextId::AxisPickH : TextId::AxisPickK, x, y)) return;
    setAxis(vertical ? verticalAxis(x) : horizontalAxis(y));
}

// y = mx + b: m and b typed, or two points picked.
void chooseLine() {
    float m = 0, b = 0;
    if (askNumber(TextId::AxisPromptM, m) == Reply::Value) {
        if (askNumber(TextId::AxisPromptB, b) != Reply::Value) b = 0;  // Enter alone: y = mx
        // Through (0, b) and one dot further along x.
        const float y0 = b * kDotsPerCm;
        // The slope is a ratio and needs no scaling: m = 0.5 and b = 2 give the points (0, 20) and
        // (1, 20.5).
        setAxis(axisThrough(0, y0, 1, y0 + m));
        return;
    }
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!pickFor(TextId::AxisPickFirst, x1, y1)) return;
    drawCircle(sheetToScreenX(x1), sheetToScreenY(y1), 2, 2);
    for (;;) {
        showMessage(text(TextId::AxisPickSecond), 6);
        if (!pickSheetPoint(x1, y1, x2, y2)) return;
        // Two equal points fix no direction, so the second is asked for again. Snapping to the
        // grid can make them equal even when the cursor has moved.
        if (x2 != x1 || y2 != y1) break;
    }
    setAxis(axisThrough(x1, y1, x2, y2));
}

}  // namespace

// The cursor is a single dot in screen coordinates, drawn in colour 7 over the sheet. saved holds
// the colour beneath it, and each way out puts that colour back, so no trace stays on the drawing.
// x and y are written only when a point is taken.
bool pickSheetPoint(float startX, float startY, float& x, float& y) {
    const bool bound = state::gridVisible == 1 && state::gridBinding == 1;
    const float step = bound ? state::gridSpacing : 1;
    float cx = std::clamp<float>(sheetToScreenX(startX), kSheet.left, kSheet.right);
    float cy = std::clamp<float>(sheetToScreenY(startY), kSheet.top, kSheet.bottom);
    // NaN passes through clamp unchanged and is the only value unequal to itself; the cursor then
    // starts at the sheet's right edge on the centre line.
    if (!(cx == cx) || !(cy == cy)) cx = kSheet.right, cy = kCentreLineScreenY;
    int saved = pointColor(cx, cy);
    setPoint(cx, cy, 7);
    auto moveTo = [&](float nx, float ny) {
        // The old dot is restored before the new one is read. If both are the same dot, the other
        // order would save the cursor's own colour 7 and leave it on the sheet.
        setPoint(cx, cy, saved);
        cx = nx;
        cy = ny;
        saved = pointColor(cx, cy);
        setPoint(cx, cy, 7);
    };
    for (;;) {
        mouseShowCursor();
        const KeyOrPress input = waitForKeyOrPress(MouseButtons::Both);
        mouseHideCursor();
        bool take = false;
        if (input.mouse.right != 0) {
            mouseWaitForRelease(input.mouse, MouseButtons::Both);
            setPoint(cx, cy, saved);
            return false;
        }
        if (input.mouse.left != 0) {
            const MouseState release = mouseWaitForRelease(input.mouse, MouseButtons::Both);
            // The place of release counts, not that of the press; a release outside the click area
            // is ignored and the wait goes on.
            if (!kSheetClickArea.contains(release.x, release.y)) continue;
            moveTo(std::clamp<float>(release.x, kSheet.left, kSheet.right),
                   std::clamp<float>(release.y, kSheet.top, kSheet.bottom));
            take = true;
        }
        const std::string& key = input.key;
        if (!take && key.size() == 1 && key[0] == kEscapeKey) {
            setPoint(cx, cy, saved);
            return false;
        }
        if (!take && key.size() == 1 && key[0] == kEnterKey) take = true;
        if (take) {
            setPoint(cx, cy, saved);
            x = screenToSheetX(cx);
            y = screenToSheetY(cy);
            // Depends on the grid being shown, not on its binding the cursor: unbound, the cursor
            // moves dot by dot but the result still lands on the grid.
            if (state::gridVisible == 1) {
                x = snapToGrid(x);
                y = snapToGrid(y);
            }
            return true;
        }
        // Cursor keys by their second character, the ten-key pad by its digit.
        const char code = key.size() == 2 ? key[1] : key.size() == 1 && key[0] >= '0' && key[0] <= '9' ? key[0] : 0;
        for (const CursorStep& move : kCursorSteps) {
            if (code == 0 || move.key != code) continue;
            const float nx = cx + move.dx * step, ny = cy + move.dy * step;
            // Each direction is tested by itself, so a step blocked at one edge can still move
            // along it. A step past an edge is dropped, not shortened: with 4 dots left and a
            // spacing of 10, the cursor stays.
            if (nx >= kSheet.left && nx <= kSheet.right) moveTo(nx, cy);
            if (ny >= kSheet.top && ny <= kSheet.bottom) moveTo(cx, ny);
        }
    }
}

void axisDialog() {
    drawWindow();
    switch (waitForPageButton("axis", buttons(), kPageStyle)) {
        case 'Y': setAxis(Axis{}); break;
        case 'X': setAxis(horizontalAxis(0)); break;
        case 'H': chooseParallel(true); break;
        case 'K': chooseParallel(false); break;
        case 'P': chooseLine(); break;
        // Closing the dialog changes nothing.
        default: break;
    }
}

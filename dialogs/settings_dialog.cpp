// The frame shared by the three settings dialogs: the window, the input loop
// and the hit-test. A choice is applied and shown in the status line at once;
// the dialog never redraws itself and never marks the current choice.
#include "dialogs/settings_dialog.h"

#include <charconv>
#include <cmath>

#include "dialogs/frame_layout.h"
#include "platform/services/platform.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen_keys.h"
#include "screen/status.h"
#include "texts/texts.h"

namespace {

void textAt(int row, int column, int colour, const std::string& s) {
    moveTextCursor(row, column);
    setTextColor(colour);
    printText(s);
}

std::string rightAligned(std::string s, std::size_t width) {
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// One of the three boxes on the right: filled, outlined, label and key hint
// (which ends in columns 60-62).
void optionBox(const OptionBox& box, TextId label) {
    const Rect& r = box.rect;
    fillBox(r.left, r.top, r.right, r.bottom, 5);
    drawBox(r.left, r.top, r.right, r.bottom, 6);
    textAt(box.row, box.column, kOptionLabelColour, paddedText(label));
    setTextColor(6);
    printText(box.hint);
}

void notes(const SettingsDialogSpec& spec, const std::vector<NoteLine>& lines) {
    for (const NoteLine& line : lines) printItem({line.row, spec.notesColumn, 7, line.text});
}

// The text of value n as the value column shows it, before its key hint.
std::string valueText(const SettingsDialogSpec& spec, int n) {
    const float value = spec.values[n];
    if (spec.valueFormat == ValueFormat::Spacing) return rightAligned(std::to_string(std::lrint(value)), 3);
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string text(digits, end);
    if (text.front() == '.') text.insert(0, "0");
    return rightAligned(text, 4);
}

void drawWindow(const SettingsDialogSpec& spec) {
    const Rect& w = kDialogWindow;
    fillBox(w.left, w.top, w.right, w.bottom, 2);
    drawBox(w.left, w.top, w.right, w.bottom, 6);
    // Blanks in an ink colour clear the cells and let the window show through;
    // a reverse-video colour left over from the main screen would paint them.
    setTextColor(7);
    const std::string blanks(kDialogColumns, ' ');
    for (int row = kDialogFirstRow; row <= kDialogLastRow; ++row) {
        moveTextCursor(row, kDialogFirstColumn);
        printText(blanks);
    }
    drawLine(w.left, kDialogHeadLineY, w.right, kDialogHeadLineY, 6);
    drawLine(kDialogValuesLineX, kDialogHeadLineY, kDialogValuesLineX, w.bottom, 6);
    drawLine(kDialogValuesLineX, kDialogQuitLineY, w.right, kDialogQuitLineY, 6);
    printItem(kDialogTitleText.with(spec.title));
    printItem(kDialogFirstHeadingText.with(spec.firstHeading));
    const char* separator = spec.valueFormat == ValueFormat::Spacing ? "  [" : " [";
    for (int n = 1; n <= 12; ++n) {
        const ValueCell cell = valueCell(n);
        const Rect& b = cell.box;
        fillBox(b.left, b.top, b.right, b.bottom, 5);
        drawBox(spec.cellOutlineLeft, b.top, b.right, b.bottom, 6);
        textAt(cell.row, cell.column, 7, valueText(spec, n));
        setTextColor(6);
        printText(separator + std::string(1, static_cast<char>('A' + n - 1)) + "]");
    }
    printItem(kDialogSecondHeadingText.with(spec.secondHeading));
    optionBox(kOptionX, spec.xLabel);
    notes(spec, spec.xNotes);
    optionBox(kOptionM, spec.mLabel);
    notes(spec, spec.mNotes);
    optionBox(kOptionQuit, kQuitLabel);
}

// The value number 1..12 of a key "A".."L" or "a".."l", else 0. Keys are
// single characters; the two-character cursor and HELP keys never match.
int valueOfKey(const std::string& key) {
    if (key.size() != 1) return 0;
    const char c = key[0];
    if (c >= 'A' && c <= 'L') return c - 'A' + 1;
    if (c >= 'a' && c <= 'l') return c - 'a' + 1;
    return 0;
}

enum class Outcome { Again, Close };

// Reads keys and the mouse until one choice has been made (and applied) or
// the dialog is closed. The pointer is hidden on return.
Outcome waitForChoice(const SettingsDialogSpec& spec) {
    for (;;) {
        const std::string key = readKey();
        if (const int n = valueOfKey(key)) {
            mouseHideCursor();
            spec.applyValue(n);
            drawStatusLine();
            return Outcome::Again;
        }
        if (isLetterKey(key, kOptionX.key) || isLetterKey(key, kOptionM.key)) {
            mouseHideCursor();
            (isLetterKey(key, kOptionX.key) ? spec.applyX : spec.applyM)();
            drawStatusLine();
            return Outcome::Again;
        }
        if (isLetterKey(key, kOptionQuit.key)) {
            mouseHideCursor();
            return Outcome::Close;
        }
        MouseState mouse = mouseGetState();
        if (mouse.left == 0) continue;
        // Act where the button is released, not where it was pressed.
        mouse = mouseWaitForRelease(mouse);
        mouseHideCursor();
        const int x = mouse.x, y = mouse.y;
        for (int n = 1; n <= 12; ++n) {
            if (valueCell(n).click.contains(x, y)) {
                spec.applyValue(n);
                drawStatusLine();
            }
        }
        if (kOptionX.rect.contains(x, y)) {
            spec.applyX();
            drawStatusLine();
        } else if (kOptionM.rect.contains(x, y)) {
            spec.applyM();
            drawStatusLine();
        } else if (kOptionQuit.rect.contains(x, y)) {
            return Outcome::Close;
        }
        return Outcome::Again;
    }
}

// The dialog's keys: its twelve values, its two options and closing it.
ScreenKeys dialogKeys(const SettingsDialogSpec& spec) {
    ScreenKeys keys{"settings", {}};
    for (int n = 1; n <= 12; ++n) {
        const std::string letter(1, static_cast<char>('A' + n - 1));
        keys.keys.push_back(screenKey(letter, letter, valueText(spec, n), true));
    }
    keys.keys.push_back(screenKey("X", "X", text(spec.xLabel), true));
    keys.keys.push_back(screenKey("M", "M", text(spec.mLabel), true));
    keys.keys.push_back({"Q", "Q", text(TextId::StripCloseSettings), true});
    return keys;
}

}  // namespace

void runSettingsDialog(const SettingsDialogSpec& spec) {
    drawWindow(spec);
    do {
        // Told again after each choice: a value may have been typed as a line.
        showScreenKeys(dialogKeys(spec));
        while (!readKey().empty()) {}
        mouseShowCursor();
    } while (waitForChoice(spec) == Outcome::Again);
}

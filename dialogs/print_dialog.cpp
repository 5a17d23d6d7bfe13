/*
 * Shows the print settings in a window and changes them in place as keys or clicks arrive. A scale
 * is picked directly by its letter or cell, while the boxes on the right toggle or step to the
 * next entry of a table. After a change the right side is drawn again from state, and the caller's
 * summary is asked for anew, so it must read the settings at the time of the call. The scale cells
 * are drawn once, since their text does not depend on the settings.
 */
#include "dialogs/print_dialog.h"

#include <charconv>
#include <iterator>

#include "dialogs/frame_layout.h"
#include "platform/services/platform.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "state/globals.h"
#include "texts/texts.h"

namespace {

// A number in its shortest form, "0.25", "3.5", "200".
std::string shortest(double v) {
    char digits[32];
    // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    return std::string(digits, end);
}

// Counts bytes and leaves longer text uncut. The added blanks overwrite what a longer label or
// summary line left on the screen.
std::string padded(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// The boxes on the right, drawn and hit-tested from this one table: the
// scale's way, the bed, the clearance and the hole, and the close box.
struct Choice {
    // Both functions work on state::printSettings and capture nothing; the label is computed at
    // drawing time, so it follows the setting.
    OptionBox box;
    void (*apply)();
    std::string (*label)();
};

// Callers name T explicitly, which lets a lambda convert to the function pointer.
template <class T, std::size_t N>
std::size_t indexOf(const T (&table)[N], bool (*same)(const T&)) {
    for (std::size_t i = 0; i < N; ++i)
        if (same(table[i])) return i;
    // A value missing from the table counts as the last entry, so the callers' step of (i + 1) % N
    // lands on entry 0. A setting from elsewhere thus enters the cycle at its start.
    return N - 1;
}

const Choice kChoices[] = {
    {{{248, 96, 496, 111}, 'X', 7, 32, "[X]"},
     [] { state::printSettings.fitToBed = !state::printSettings.fitToBed; },
     [] { return text(state::printSettings.fitToBed ? TextId::PrintFitOn : TextId::PrintFitOff); }},
    {{{248, 128, 496, 143}, 'M', 9, 32, "[M]"},
     [] {
         // Width and depth must both match, since two beds may share one of them.
         const std::size_t i = indexOf<BedSize>(kBedSizes, [](const BedSize& b) {
             return b.width == state::printSettings.bedWidth && b.depth == state::printSettings.bedDepth;
         });
         const BedSize next = kBedSizes[(i + 1) % std::size(kBedSizes)];
         state::printSettings.bedWidth = next.width;
         state::printSettings.bedDepth = next.depth;
     },
     [] {
         return fillText(TextId::PrintBed, {fillText(TextId::PrintBedSize, {shortest(state::printSettings.bedWidth),
                                                                            shortest(state::printSettings.bedDepth)})});
     }},
    {{{248, 160, 496, 175}, 'S', 11, 32, "[S]"},
     [] {
         // Exact comparison of doubles works here because a stepped value is copied from this same
         // table, not calculated.
         const std::size_t i =
             indexOf<double>(kClearances, [](const double& c) { return c == state::printSettings.clearance; });
         state::printSettings.clearance = kClearances[(i + 1) % std::size(kClearances)];
     },
     [] { return fillText(TextId::PrintClearance, {shortest(state::printSettings.clearance)}); }},
    {{{248, 192, 496, 207}, 'R', 13, 32, "[R]"},
     [] {
         const std::size_t i =
             indexOf<double>(kRodHoles, [](const double& d) { return d == state::printSettings.rodHole; });
         state::printSettings.rodHole = kRodHoles[(i + 1) % std::size(kRodHoles)];
     },
     [] {
         // Zero means no hole and gets its own wording instead of a size.
         const double d = state::printSettings.rodHole;
         return fillText(TextId::PrintRod,
                         {d > 0 ? fillText(TextId::PrintRodSize, {shortest(d)}) : text(TextId::PrintRodNone)});
     }},
};

// The window: its frame, the rows its blank text covers, the lines that
// divide it (under the title, between the scales and the right side, over
// the summary), its headings, and the summary's rows under the boxes.
constexpr Rect kWindow{72, 20, 558, 318};
constexpr int kWindowFirstRow = 2, kWindowLastRow = 20, kWindowColumn = 10, kWindowColumns = 61;
// Lines kept as rectangles: the two corners are the end points, so one coordinate is equal in
// both.
constexpr Rect kDividers[] = {{72, 56, 558, 56}, {208, 56, 208, 318}, {208, 272, 558, 272}};
constexpr TextItem kTitleText{3, 11, 7, TextId::PrintTitle}, kScaleHeadingText{5, 11, 7, TextId::PrintScaleHeading},
    kRightHeadingText{5, 31, 7, TextId::PrintRightHeading};
// Rows 15-17 end at dot 271, just above the divider at 272, so a fourth row would run into it.
constexpr int kSummaryRow = 15, kSummaryRows = 3, kSummaryColumn = 31, kSummaryColumns = 39;

void textAt(int row, int column, int colour, const std::string& s) {
    moveTextCursor(row, column);
    setTextColor(colour);
    printText(s);
}

void textAt(const TextItem& item) { textAt(item.row, item.column, item.colour, text(item.id)); }

// The hint follows wherever the label ends. Labels padded to 28 columns from column 32 put it in
// columns 60-62; the close box's label is printed unpadded.
void box(const OptionBox& b, const std::string& label) {
    fillBox(b.rect.left, b.rect.top, b.rect.right, b.rect.bottom, 5);
    drawBox(b.rect.left, b.rect.top, b.rect.right, b.rect.bottom, 6);
    textAt(b.row, b.column, 7, label);
    setTextColor(6);
    printText(b.hint);
}

// The right side's boxes and the summary under them.
void drawChoices(const std::function<std::vector<std::string>()>& summary) {
    // All the boxes are drawn again, not just the chosen one, because picking a scale also changes
    // the text of the fit box.
    for (const Choice& c : kChoices) box(c.box, padded(c.label(), 28));
    const std::vector<std::string> lines = summary();
    for (int i = 0; i < kSummaryRows; ++i) {
        const std::size_t line = static_cast<std::size_t>(i);
        // Missing summary lines are drawn as blanks to clear old ones, and lines beyond the third
        // are not shown.
        textAt(kSummaryRow + i, kSummaryColumn, 7, padded(line < lines.size() ? lines[line] : "", kSummaryColumns));
    }
}

void drawWindow(const std::function<std::vector<std::string>()>& summary) {
    fillBox(kWindow.left, kWindow.top, kWindow.right, kWindow.bottom, 2);
    drawBox(kWindow.left, kWindow.top, kWindow.right, kWindow.bottom, 6);
    setTextColor(7);
    // The blanks clear the text left from the screen below, and must be printed before the
    // headings and values.
    for (int row = kWindowFirstRow; row <= kWindowLastRow; ++row) {
        moveTextCursor(row, kWindowColumn);
        printText(std::string(kWindowColumns, ' '));
    }
    for (const Rect& d : kDividers) drawLine(d.left, d.top, d.right, d.bottom, 6);
    textAt(kTitleText);
    textAt(kScaleHeadingText);
    for (int n = 1; n <= 12; ++n) {
        const ValueCell cell = valueCell(n);
        fillBox(cell.box.left, cell.box.top, cell.box.right, cell.box.bottom, 5);
        drawBox(cell.box.left, cell.box.top, cell.box.right, cell.box.bottom, 6);
        std::string value = shortest(kPrintScales[n]);
        // Right-aligns in 4 columns, "0.5" becoming " 0.5". The subtraction is unsigned, so a
        // scale in the table may take at most 4 characters.
        value.insert(0, 4 - value.size(), ' ');
        textAt(cell.row, cell.column, 7, value);
        setTextColor(6);
        printText(" [" + std::string(1, static_cast<char>('A' + n - 1)) + "]");
    }
    textAt(kRightHeadingText);
    box(kOptionQuit, text(TextId::DialogClose));
    drawChoices(summary);
}

void chooseScale(int n) {
    state::printSettings.mmPerDot = kPrintScales[n];
    // A scale chosen by hand ends fitting to the bed, so the two ways of setting the scale are not
    // on together.
    state::printSettings.fitToBed = false;
}

}  // namespace

std::string scaleText(double mmPerDot) { return fillText(TextId::PrintScale, {shortest(mmPerDot)}); }

void printSettingsDialog(const std::function<std::vector<std::string>()>& summary) {
    drawWindow(summary);
    for (;;) {
        // Empties the key queue before waiting, so keys held down or typed ahead do not make
        // further choices.
        while (!readKey().empty()) {}
        mouseShowCursor();
        bool chosen = false;
        while (!chosen) {
            const std::string key = readKey();
            int value = 0;
            // The letters A-L map to 1-12, C giving 3. X, M, S, R and Q lie outside that range, so
            // a key cannot mean two things.
            if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'L') value = key[0] - 'A' + 1;
            if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'l') value = key[0] - 'a' + 1;
            const Choice* choice = nullptr;
            for (const Choice& c : kChoices)
                if (isLetterKey(key, c.box.key)) choice = &c;
            bool close = isLetterKey(key, kOptionQuit.key);
            if (!value && !choice && !close) {
                MouseState mouse = mouseGetState();
                if (mouse.left == 0) continue;
                // The position at release decides, so a press can be dragged off a box to drop it.
                mouse = mouseWaitForRelease(mouse);
                // The click areas leave out the edge shared with the next cell, so a dot belongs
                // to one value at most.
                for (int n = 1; n <= 12; ++n)
                    if (valueCell(n).click.contains(mouse.x, mouse.y)) value = n;
                for (const Choice& c : kChoices)
                    if (c.box.rect.contains(mouse.x, mouse.y)) choice = &c;
                close = kOptionQuit.rect.contains(mouse.x, mouse.y);
            }
            // Hidden before anything is drawn, and shown again at the top of the outer loop.
            mouseHideCursor();
            if (close) return;
            if (value) chooseScale(value);
            if (choice) choice->apply();
            // A click outside every box changes and draws nothing, but still ends this round.
            if (value || choice) drawChoices(summary);
            chosen = true;
        }
    }
}

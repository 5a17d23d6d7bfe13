/*
 * Edits a local copy of a figure's formulas and turns it into the current profile when asked. The
 * page is drawn once, then a loop waits for a button, changes the copy by cycling its kind or
 * retyping a text, and prints the values again. Until Enter passes checkFormula nothing in state
 * is written, so returning discards the edits. The row positions, the buttons and the keys derive
 * from the item order, which ties drawing, hit-testing and editing together.
 */
#include "dialogs/formula_dialog.h"

#include <string>
#include <vector>

#include "formula/figure.h"
#include "platform/services/platform.h"
#include "platform/text/cp932.h"
#include "screen/keys.h"
#include "screen/layout.h"
#include "screen/page.h"
#include "state/edits.h"
#include "state/globals.h"
#include "texts/texts.h"

namespace {

// The items, one row each, from row 4 on every other row.
enum Item { Kind, Upper, Lower, From, To, Axis, Scale, kItems };
// Indexed by Item, so the labels must stay in the enum's order, as must the hints in itemHint and
// the pointers in retype.
constexpr TextId kItemLabels[kItems] = {TextId::FormulaKindLabel, TextId::FormulaUpperLabel, TextId::FormulaLowerLabel,
                                        TextId::FormulaFromLabel, TextId::FormulaToLabel,    TextId::FormulaAxisLabel,
                                        TextId::FormulaScaleLabel};
constexpr int kFirstRow = 4, kValueColumn = 22, kMessageRow = 21, kAskRow = 23;

// Kind (0) stands on row 4, From (3) on row 10 and Scale (6) on row 16, which leaves rows 18 and
// below for help, messages and questions.
constexpr int itemRow(int item) { return kFirstRow + 2 * item; }

// The items' box, across the screen from the first item's row to the row
// under the last; the help under it.
constexpr Rect kItemsBox{0, (kFirstRow - 1) * 16, 639, 16 * (itemRow(Scale) + 1) - 1};
constexpr TextItem kHelpTexts[] = {
    {18, 2, 6, TextId::FormulaHelpWriting}, {19, 2, 6, TextId::FormulaHelpAxis}, {20, 2, 6, TextId::FormulaHelpKeys}};

// Turns text cells counted from 1 into an inclusive rectangle of dots, 8 wide and 16 high per
// cell. Row 4, column 2, width 10 gives 8, 48 to 87, 63.
Rect textCells(int row, int column, int width) {
    return {(column - 1) * 8, (row - 1) * 16, (column - 1 + width) * 8 - 1, row * 16 - 1};
}

const std::string& itemHint(int item) {
    static const std::string hints[kItems] = {"[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]"};
    return hints[item];
}

// The page's buttons, drawn and hit-tested from this one table: an item's
// label is its button, its key the item's digit.
const std::vector<Button>& pageButtons() {
    static const std::vector<Button> buttons = [] {
        std::vector<Button> b;
        for (int i = 0; i < kItems; ++i) {
            const int row = itemRow(i);
            // The 3 extra columns take in the hint, such as "[1]", so a click on it counts too;
            // the 7 below do the same for "[Enter]".
            b.push_back(
                {textCells(row, 2, textWidth(kItemLabels[i]) + 3), '1' + i, row, 2, kItemLabels[i], itemHint(i)});
        }
        b.push_back({textCells(25, 41, textWidth(TextId::FormulaMake) + 7), kEnterKey, 25, 41, TextId::FormulaMake,
                     "[Enter]"_sj});
        b.push_back(returnButton());
        return b;
    }();
    return buttons;
}

// For x = g(y) the two letters swap: the limits read "y = " and the formula "x = ".
char variableOf(const FormulaFigure& f) { return f.kind == FormulaKind::OfY ? 'y' : 'x'; }
char dependentOf(const FormulaFigure& f) { return f.kind == FormulaKind::OfY ? 'x' : 'y'; }

// The value an item shows.
std::string itemValue(const FormulaFigure& f, int item) {
    const std::string u(1, dependentOf(f)), v(1, variableOf(f));
    switch (item) {
        case Kind:
            return text(f.kind == FormulaKind::Curve     ? TextId::FormulaKindCurve
                        : f.kind == FormulaKind::Between ? TextId::FormulaKindBetween
                                                         : TextId::FormulaKindOfY);
        case Upper: return u + " = " + f.upper;
        // A lower formula typed earlier stays in the figure while another kind hides it, and shows
        // again when the kind returns to Between.
        case Lower: return f.kind == FormulaKind::Between ? u + " = " + f.lower : text(TextId::FormulaNoLower);
        case From: return v + " = " + f.from;
        case To: return v + " = " + f.to;
        case Axis: return f.axis;
        default: return f.scale.empty() ? text(TextId::FormulaScaleFit) : fillText(TextId::FormulaScaleDots, {f.scale});
    }
}

void printRow(int row, int column, int colour, const std::string& s) {
    moveTextCursor(row, column);
    setTextColor(colour);
    // Text is cut at the right edge of the 80 columns: from column 22 there is room for 59 bytes.
    printText(cutToBytes(s, static_cast<std::size_t>(81 - column)));
}

void clearRow(int row) { printRow(row, 1, 7, std::string(80, ' ')); }

void drawValues(const FormulaFigure& f) {
    for (int i = 0; i < kItems; ++i) {
        // Blanked first, since a shorter value would leave the tail of the old one behind.
        printRow(itemRow(i), kValueColumn, 7, std::string(80 - kValueColumn + 1, ' '));
        printRow(itemRow(i), kValueColumn, 7, itemValue(f, i));
    }
}

void drawPage(const FormulaFigure& f) {
    clearScreen();
    drawTitleBar(TextId::FormulaTitle);
    // The fill comes before the buttons and values, which stand on it.
    fillBox(kItemsBox.left, kItemsBox.top, kItemsBox.right, kItemsBox.bottom, 5);
    drawBox(kItemsBox.left, kItemsBox.top, kItemsBox.right, kItemsBox.bottom, 6);
    drawPageButtons(pageButtons(), kPageStyle);
    drawValues(f);
    for (const TextItem& help : kHelpTexts) printRow(help.row, help.column, help.colour, text(help.id));
}

// Asks for an item's new text on the asking row; a reply left empty keeps
// it (the scale: fits the sheet again).
void retype(FormulaFigure& f, int item) {
    // Kind has no text to point at, so this must not be called with it; formulaDialog handles key
    // 1 itself.
    std::string* into[kItems] = {nullptr, &f.upper, &f.lower, &f.from, &f.to, &f.axis, &f.scale};
    clearRow(kAskRow);
    moveTextCursor(kAskRow, 1);
    setTextColor(7);
    const std::string reply = inputLine(fillText(TextId::FormulaAsk, {text(kItemLabels[item])}), InputKind::Text).text;
    clearRow(kAskRow);
    clearRow(kAskRow + 1);
    // An empty scale is a value of its own, shown as the fitting text, so it must be stored and
    // not taken as "keep".
    if (!reply.empty() || item == Scale) *into[item] = reply;
}

}  // namespace

void formulaDialog() {
    FormulaFigure f;
    if (const auto kept = readFormulaLine(state::figureFormula)) {
        f = *kept;
    } else {
        // The fields not set here keep what FormulaFigure initialises them to.
        f.upper = "x^2";
        f.from = "0";
        f.to = "2";
    }
    drawPage(f);
    for (;;) {
        const int key = waitForPageButton("formula", pageButtons(), kPageStyle);
        if (key == returnButton().key) return;
        clearRow(kMessageRow);
        if (key == '1') {
            // The kinds in turn; the axis follows the variable's axis.
            f.kind = f.kind == FormulaKind::Curve     ? FormulaKind::Between
                     : f.kind == FormulaKind::Between ? FormulaKind::OfY
                                                      : FormulaKind::Curve;
            // Starting from a curve about x, the presses give Between with lower "0", then OfY
            // about y, then Curve about x again. An axis other than plain "x" or "y" is left
            // alone.
            if (f.kind == FormulaKind::Between && f.lower.empty()) f.lower = "0";
            if (f.kind == FormulaKind::OfY && f.axis == "x") f.axis = "y";
            if (f.kind == FormulaKind::Curve && f.axis == "y") f.axis = "x";
        } else if (key >= '2' && key <= '7') {
            // Key 2 gives item 1, Upper, and key 7 gives item 6, Scale.
            retype(f, key - '1');
        } else if (key == kEnterKey) {
            const FormulaCheck check = checkFormula(f);
            if (check.solid) {
                // Must come before the writes to state below, so that undo returns to the figure
                // as it was.
                state::beginEdit();
                state::profile = formulaProfile(*check.solid);
                std::string line = formulaFileLine(f);
                // Kept without its last two characters, the form in which readFormulaLine gets it
                // when the dialog opens again.
                line.resize(line.size() - 2);
                state::figureFormula = line;
                state::linkPending = 0;
                return;
            }
            // The formulas stay as typed for correction, and the message remains until the next
            // button other than return.
            printRow(kMessageRow, 2, 4, check.error);
            continue;
        }
        drawValues(f);
    }
}

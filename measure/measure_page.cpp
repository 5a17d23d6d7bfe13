#include "measure/measure_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formula/expression.h"
#include "measure/exact_volume.h"
#include "measure/text_cells.h"
#include "platform/services/platform.h"
#include "platform/text/cp932.h"
#include "screen/keys.h"
#include "screen/page.h"
#include "state/globals.h"
#include "texts/texts.h"

namespace {

// Column widths of the table, in columns (= CP932 bytes): number, points,
// height, radius, lateral area, discs, whole surface, volume, faceted volume
// (the first of its blanks takes the volume's mark), the contact mark.
constexpr int kWidths[] = {5, 5, 9, 9, 9, 9, 9, 9, 13, 2};
constexpr int kRowColumns = 79;
constexpr int kTableRows = 13;  // text rows 7..19: pieces, then the paging line and the legends
constexpr int kFirstTableRow = 7;
constexpr int kTableRight = 639;
// The table's frame, the lines under its head and above its total, and the
// rows of the head (the units under it) and of the total.
constexpr Rect kTableFrame{0, 63, kTableRight, 320};
constexpr int kHeadLineY = 95, kTotalLineY = 303;
constexpr int kHeaderRow = 5, kTotalRow = 20;
constexpr char kCrossingMark = '*';
constexpr char kContactMark = '+';

// The scale under the title; the notes under the table from row 21.
constexpr TextItem kScaleText{3, 1, 7, TextId::MeasureScale};
constexpr int kFirstNoteRow = 21;

// Counts bytes, which equal columns in CP932. Text already wide enough is returned uncut, and that
// test also keeps the subtraction from going below zero.
std::string padRight(const std::string& s, int width) {
    return s.size() >= static_cast<std::size_t>(width) ? s : s + std::string(width - s.size(), ' ');
}

std::string columns(const std::vector<std::string>& cells) { return padCells(cells, kWidths); }

// In units of `unit` dots (10: cm).
std::vector<std::string> numberCells(const std::string& first, const std::string& points, double height, double radius,
                                     double lateral, double discs, double surface, double volume, int steps,
                                     double unit) {
    const double square = unit * unit, cube = square * unit;
    return {first,
            points,
            measureNumber(height / unit),
            measureNumber(radius / unit),
            measureNumber(lateral / square),
            measureNumber(discs / square),
            measureNumber(surface / square),
            measureNumber(volume / cube),
            measureNumber(facetedVolume(volume, steps) / cube)};
}

std::string angleText(float degrees) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", degrees);
    return text;
}

// The rows between the units and the total: as many pieces as fit from
// `first`, the line saying which are shown when they do not all fit, and the
// legends at the bottom.
class PieceRows {
public:
    // The legends take their rows first, and the paging line takes one more only when the pieces
    // overflow. With one legend 12 pieces fit on a single page, while 13 pieces give pages of 11.
    // The table is held by reference and must outlive this object.
    explicit PieceRows(const MeasureTable& table) : table_(table) {
        const int room = kTableRows - static_cast<int>(table.legends.size());
        const int count = static_cast<int>(table.pieces.size());
        perPage_ = count <= room ? room : room - 1;
    }

    bool paged() const { return static_cast<int>(table_.pieces.size()) > perPage_; }

    // The first piece shown after moving `pages` pages on from `first`.
    int moved(int first, int pages) const {
        // Start of the last page, by integer division: 30 pieces at 11 a page give 29 / 11 * 11 =
        // 22. Clamping to 0..22 keeps every start on a page boundary, so paging on from 22 stays
        // there.
        const int last = (static_cast<int>(table_.pieces.size()) - 1) / perPage_ * perPage_;
        return std::clamp(first + pages * perPage_, 0, last);
    }

    void draw(int first) const {
        const int count = static_cast<int>(table_.pieces.size());
        int row = kFirstTableRow;
        setTextColor(7);
        for (int i = first; i < first + perPage_; ++i, ++row) line(row, i < count ? table_.pieces[i] : "");
        setTextColor(6);
        if (paged()) {
            const int last = std::min(first + perPage_, count);
            const std::string shown =
                last > first + 1 ? fillText(TextId::MeasureRange, {std::to_string(first + 1), std::to_string(last)})
                                 : std::to_string(first + 1);
            line(row++, fillText(TextId::MeasurePaging, {shown, std::to_string(count)}));
        }
        for (const std::string& legend : table_.legends) line(row++, legend);
    }

private:
    static void line(int row, const std::string& text) {
        moveTextCursor(row, 1);
        printText(padRight(text, kRowColumns));
    }

    const MeasureTable& table_;
    int perPage_ = kTableRows;
};

void drawFrame(const MeasureTable& table) {
    const Rect& f = kTableFrame;
    fillBox(f.left, f.top, f.right, f.bottom, 5);
    drawBox(f.left, f.top, f.right, f.bottom, 6);
    drawLine(f.left, kHeadLineY, f.right, kHeadLineY, 6);
    drawLine(f.left, kTotalLineY, f.right, kTotalLineY, 6);
    setTextColor(7);
    moveTextCursor(kHeaderRow, 1);
    printText(table.header);
    setTextColor(6);
    moveTextCursor(kHeaderRow + 1, 1);
    printText(table.units);
    setTextColor(7);
    moveTextCursor(kTotalRow, 1);
    printText(table.total);
}

// The page's keys: the return button, and the paging keys ([↑] or the
// ten-key 8 back, [↓] or 2 on), which have no button of their own (a
// rectangle no click falls in).
std::span<const Button> pageKeys() {
    static const std::string none;
    constexpr TextId kNoLabel = TextId::None;
    constexpr Rect kNoButton{0, 0, -1, -1};
    static const Button keys[] = {returnButton(),
                                  {kNoButton, kUpKey, 0, 0, kNoLabel, none},
                                  {kNoButton, '8', 0, 0, kNoLabel, none},
                                  {kNoButton, kDownKey, 0, 0, kNoLabel, none},
                                  {kNoButton, '2', 0, 0, kNoLabel, none}};
    return keys;
}

}  // namespace

std::string measureNumber(double v) {
    constexpr std::size_t kLongest = 8;
    char text[48];
    const double size = std::fabs(v);
    if (size > 0 && size < 1) {
        // Keeps three significant digits: 0.05 has a floored logarithm of -2, giving 4 decimals
        // and "0.0500". At 0.00001234 the result would need 9 characters, so it falls through to
        // the exponent form "1.23e-05".
        const int decimals = std::max(2, 2 - static_cast<int>(std::floor(std::log10(size))));
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        if (std::string(text).size() <= kLongest) return text;
    } else {
        // Zero comes here too and gives "0.00". 123456.78 is too long with two decimals and
        // becomes "123456.8". A text cut short by the buffer is still longer than 8, so it is
        // rejected.
        for (int decimals = 2; decimals >= 0; --decimals) {
            std::snprintf(text, sizeof text, "%.*f", decimals, v);
            if (std::string(text).size() <= kLongest) return text;
        }
    }
    // Digits are dropped for a minus sign or a three-digit exponent: -1.23e-04 has 9 characters
    // and becomes -1.2e-04.
    for (int digits = 2; digits >= 0; --digits) {
        std::snprintf(text, sizeof text, "%.*e", digits, v);
        if (std::string(text).size() <= kLongest) return text;
    }
    return text;
}

MeasureTable measureTable(const SolidMeasure& measure, float stepAngle, float exportStepAngle,
                          const std::string& formulaLine) {
    const int steps = stepsForAngle(stepAngle);
    MeasureTable table;
    // A formula figure in the formula's units, its exact volume beside the
    // polygon's; a figure drawn on whole dots with its volume as k pi.
    const std::optional<ExactVolume> exact = exactVolume(measure, formulaLine);
    const bool formula = exact && exact->formula;
    const double unit = formula ? exact->dotsPerUnit : 10;
    if (formula) {
        table.scale =
            fillText(TextId::MeasureScaleFormula, {formulaSummary(exact->formula->figure), formulaNumberText(unit)});
        char polygon[32];
        std::snprintf(polygon, sizeof polygon, "%.6g", measure.volume / (unit * unit * unit));
        table.exact = fillText(TextId::MeasureExactFormula, {exactVolumeText(*exact), polygon});
    } else {
        table.scale = text(TextId::MeasureScale);
        if (exact) table.exact = " " + exactVolumeText(*exact);
    }
    table.header = columns({text(TextId::MeasureNumber), text(TextId::MeasurePoints), text(TextId::MeasureHeight),
                            text(TextId::MeasureRadius), text(TextId::MeasureLateral), text(TextId::MeasureDiscs),
                            text(TextId::MeasureSurface), text(TextId::MeasureVolume), text(TextId::MeasureFaceted)});
    const std::string &length = formula ? text(TextId::UnitLengthFormula) : "cm"_sj,
                      &area = text(formula ? TextId::UnitAreaFormula : TextId::UnitArea),
                      &volume = text(formula ? TextId::UnitVolumeFormula : TextId::UnitVolume);
    table.units = columns({"", "", length, length, area, area, area, volume, volume});
    int number = 0;
    bool crossing = false, contact = false, folded = false;
    for (const SolidPiece& p : measure.pieces) {
        const std::string first = std::to_string(++number), points = std::to_string(p.vertexCount());
        if (p.crossesAxis) {
            table.pieces.push_back(columns({first, points}) + text(TextId::MeasureCrossesAxis));
            continue;
        }
        std::vector<std::string> cells = numberCells(first, points, p.height, p.greatestRadius, p.lateralArea,
                                                     p.discArea, p.totalSurface, p.volume, steps, unit);
        // The self-crossing mark right after the volume it qualifies.
        if (p.selfCrossing) cells[8] = kCrossingMark + padLeft(cells[8], kWidths[8] - 1);
        if (!p.pointContacts.empty()) cells.push_back(std::string(1, kContactMark));
        crossing = crossing || (p.selfCrossing && !p.folded);
        folded = folded || p.folded;
        contact = contact || !p.pointContacts.empty();
        table.pieces.push_back(columns(cells));
    }
    table.total =
        columns(numberCells(text(TextId::MeasureTotal), "", measure.height, measure.greatestRadius, measure.lateralArea,
                            measure.discArea, measure.totalSurface, measure.volume, steps, unit));
    if (measure.pieces.empty()) table.pieces.push_back(text(TextId::MeasureNoPiece));
    if (crossing) table.legends.push_back(fillText(TextId::MeasureCrossingLegend, {std::string(1, kCrossingMark)}));
    if (folded) table.legends.push_back(fillText(TextId::MeasureFoldLegend, {std::string(1, kCrossingMark)}));
    if (contact) table.legends.push_back(fillText(TextId::MeasureContactLegend, {std::string(1, kContactMark)}));
    if (measure.anyCrossesAxis) table.legends.push_back(text(TextId::MeasureCrossesLegend));
    table.notes = {
        text(TextId::MeasureNote1),
        text(TextId::MeasureNote2),
        fillText(TextId::MeasureNote3, {angleText(stepAngle), std::to_string(steps)}),
        fillText(TextId::MeasureNote4, {angleText(exportStepAngle), std::to_string(stepsForAngle(exportStepAngle))}),
    };
    return table;
}

void measurementPage() {
    const float stepAngle = stepAngleTable[state::rotationStepIndex];
    const MeasureTable table = measureTable(measureSolid(state::profile), stepAngle,
                                            stepAngleTable[state::shadingStepIndex], state::figureFormula);

    clearScreen();
    drawTitleBar(TextId::MeasureTitle);
    printAt(kScaleText.row, kScaleText.column, kScaleText.colour, table.scale);
    if (!table.exact.empty()) printAt(kScaleText.row + 1, kScaleText.column, 6, table.exact);
    drawFrame(table);
    const PieceRows rows(table);
    int first = 0;
    rows.draw(first);
    setTextColor(7);
    for (std::size_t i = 0; i < table.notes.size(); ++i) {
        moveTextCursor(kFirstNoteRow + static_cast<int>(i), 1);
        printText(table.notes[i]);
    }
    drawPageButtons({&returnButton(), 1}, kPageStyle);

    // [B] or a click on the return button goes back; the paging keys turn
    // the pieces' pages.
    for (;;) {
        const int key = waitForPageButton("measure", pageKeys(), kPageStyle);
        if (key == returnButton().key) return;
        if (rows.paged()) {
            const int moved = rows.moved(first, key == kUpKey || key == '8' ? -1 : 1);
            if (moved != first) rows.draw(first = moved);
        }
    }
}

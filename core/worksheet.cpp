/*
 * Builds the contents of the worksheet: first the words and numbers, then four pictures taken from
 * the program's own screen. The text half measures the figure passed in, picks the units (the
 * formula's own, or centimetres at 10 dots each) and fills one table row per slice count. The
 * picture half has to go through shared state, since the drawing routines take no figure: it puts
 * the figure into state::profile, draws, grabs the composed dots and restores the globals at the
 * end. The result holds the answers too; the HTML writer decides which copy shows them.
 */
#include "core/worksheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/editing.h"
#include "measure/exact_volume.h"
#include "platform/display/screen_model.h"
#include "platform/services/platform.h"
#include "platform/text/cp932.h"
#include "screen/main_layout.h"
#include "screen/main_screen.h"
#include "shading/shading.h"
#include "solid/geometry.h"
#include "solid/slices.h"
#include "state/globals.h"
#include "texts/texts.h"

namespace {

// The volume's unit, the same in every language; the program's texts are
// CP932, which has no "³".
constexpr const char* kCubicCm = "cm³";

// A text of the tables as the worksheet takes it, UTF-8.
std::string words(TextId id) { return utf8(text(id)); }

std::string number(double v, int decimals) {
    char text[48];
    // Plain decimals have up to 309 digits before the point for a huge double, so values from 1e9
    // on switch to exponent form, which fits the buffer.
    std::snprintf(text, sizeof text, std::fabs(v) < 1e9 ? "%.*f" : "%.*e", decimals, v);
    return text;
}

// A width in at most six significant digits, "18", "2.25".
std::string shortNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// A coordinate in the shortest form, "-10", "2.5".
std::string coordinate(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The screen's dots inside `r`, composed as the window shows them.
WorksheetPicture grab(const Rect& r) {
    std::vector<uint32_t> screen(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    screenModel().compose(screen.data());
    WorksheetPicture p;
    // Both edges of the rectangle are inclusive, hence the + 1: 328 to 639 is 312 dots. Nothing is
    // clipped here, so the rectangle must lie within the screen.
    p.width = r.right - r.left + 1;
    p.height = r.bottom - r.top + 1;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) p.rgb.push_back(screen[static_cast<std::size_t>(y) * kScreenWidth + x]);
    return p;
}

// The smallest rectangle holding every dot that is not black, and a margin.
Rect drawnPart(int margin) {
    std::vector<uint32_t> screen(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    screenModel().compose(screen.data());
    // Starts inside out, so the first dot found sets all four edges.
    Rect r{kScreenWidth, kScreenHeight, -1, -1};
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (screen[static_cast<std::size_t>(y) * kScreenWidth + x] != 0) {
                r.left = std::min(r.left, x);
                r.right = std::max(r.right, x);
                r.top = std::min(r.top, y);
                r.bottom = std::max(r.bottom, y);
            }
    // No dot was found, as the right edge never moved from -1; the whole screen stands in.
    if (r.right < 0) return {0, 0, kScreenWidth - 1, kScreenHeight - 1};
    // The margin is clamped at the screen's edges because grab indexes without checks.
    return {std::max(0, r.left - margin), std::max(0, r.top - margin), std::min(kScreenWidth - 1, r.right + margin),
            std::min(kScreenHeight - 1, r.bottom + margin)};
}

}  // namespace

// Leaves the screen cleared and the palette reset, so whoever called it has to draw its own page
// again.
Worksheet makeWorksheet(const Profile& figure, const std::string& formulaLine, const SliceChoice& choice,
                        const std::string& name) {
    Worksheet sheet;
    sheet.title = words(TextId::WorksheetTitle);
    sheet.answersMark = words(TextId::WorksheetAnswers);
    sheet.nameLine = words(TextId::WorksheetNameLine);
    const bool discs = choice.method == SliceMethod::Discs;

    const SolidMeasure m = measureSolid(figure);
    const std::optional<ExactVolume> exact = exactVolume(m, formulaLine);
    // Every later use of exact->value, dotsPerUnit and formula hangs on this flag, which also
    // covers an empty optional.
    const bool formula = exact && exact->fromFormula;
    // Lengths in cm (10 dots), or in the formula's units.
    const double unit = formula ? exact->dotsPerUnit : 10;
    const std::string volumeUnit = formula ? "" : std::string(" ") + kCubicCm;

    if (formula) {
        sheet.problem.push_back(
            utf8(fillText(TextId::WorksheetFormulaProblem, {formulaSummary(exact->formula->figure)})));
    } else {
        sheet.problem.push_back(words(TextId::WorksheetFigureProblem));
        std::string vertices = words(TextId::WorksheetVertices);
        const int count = pointIndex(figure);
        for (int i = 1; i <= count && i <= 24; ++i)
            vertices += "(" + coordinate(figure.vertexX[i] / 10.0) + ", " + coordinate(figure.vertexY[i] / 10.0) + ") ";
        if (count > 24) vertices += "…";
        sheet.problem.push_back(vertices);
    }
    sheet.problem.push_back(words(discs ? TextId::WorksheetDiscsTask : TextId::WorksheetShellsTask));
    sheet.problem.push_back(words(TextId::WorksheetVolumeTask));

    sheet.captionFigure = words(TextId::WorksheetCaptionFigure);
    sheet.captionSolid = words(TextId::WorksheetCaptionSolid);
    sheet.captionSlices = words(discs ? TextId::WorksheetCaptionDiscs : TextId::WorksheetCaptionShells);
    sheet.headingN = "N";
    sheet.headingStep =
        words(discs ? TextId::WorksheetHeadingDiscStep : TextId::WorksheetHeadingShellStep) + (formula ? "" : " (cm)");
    sheet.headingSum = "V_N" + (formula ? std::string() : " (" + std::string(kCubicCm) + ")");
    sheet.exactLabel = words(TextId::WorksheetExactLabel);

    for (int n : tableCounts(choice.n)) {
        const SliceSum sum = sliceSum(m, choice.method, choice.sample, n);
        WorksheetRow row;
        row.n = n;
        // One piece has one width to print, 22.5 dots giving "2.25" in cm. Several pieces share no
        // single width and get a dash; no pieces at all leave the cell empty.
        if (sum.pieces.size() == 1)
            row.step = shortNumber(sum.pieces[0].step / unit);
        else if (!sum.pieces.empty())
            row.step = "—";
        // Volumes scale with the cube of the unit: 8000 cubic dots at 10 dots per cm are "8.00". A
        // refused sum shows a dash instead of a number.
        row.sum = sum.refusal == SliceRefusal::None ? number(sum.volume / (unit * unit * unit), 2) : "—";
        sheet.rows.push_back(row);
    }
    // The formula's value is used as it stands, already in its own units; the measured volume is
    // in cubic dots, 1000 to the cm³.
    const double volume = formula ? exact->value : m.volume / 1000;
    sheet.exact = (exact && exact->piMultiple ? "V = " + utf8(piMultipleText(*exact->piMultiple)) + volumeUnit + " ≈ "
                                              : std::string("V ≈ ")) +
                  number(volume, formula ? 4 : 2) + volumeUnit;
    sheet.footer = "rokuro — " + name;
    // Whole dots only, so a unit of 12.4 dots gets a bar of 12.
    sheet.scaleDots = static_cast<int>(std::lround(unit));
    sheet.scaleLabel = formula ? "1" : "1 cm";

    // The pictures, drawn as the program draws them.
    const Profile kept = state::profile;
    const float keptHint = state::hintVisible;
    // writeSlicesWorksheet passes state::profile itself as the figure, and this then assigns it to
    // itself. From here to the restoring lines below, the globals belong to the pictures, so a
    // return added in between must restore them too.
    state::profile = figure;
    state::hintVisible = 0;
    drawMainScreen();
    drawProfile();
    sheet.figure = grab({kSheet.left, kSheet.top, kSheet.right + 4, kSheet.bottom});
    clearScreen();
    setShadingPalette();
    paintShadedSweep(prepareShading());
    // The crop takes in everything that is not black, so the screen must hold the solid alone. The
    // shading palette stays in force until the grab, which reads finished colours.
    sheet.solid = grab(drawnPart(4));
    resetPalette();
    clearScreen();
    drawSlicesPicture(choice);
    sheet.slicesSheet = grab(kSheet);
    // The solid's box without the page's texts that reach into it.
    setTextColor(7);
    for (int row = 1; row <= 10; ++row) {
        moveTextCursor(row, 41);
        printText(std::string(40, ' '));
    }
    sheet.slicesSolid = grab({328, 0, 639, 159});
    resetPalette();
    clearScreen();
    // The kept values go back only after the last picture is drawn.
    state::profile = kept;
    state::hintVisible = keptHint;
    return sheet;
}

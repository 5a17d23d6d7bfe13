#include "measure/slices_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "dialogs/print_dialog.h"
#include "measure/export_dialog.h"
#include "measure/measure_page.h"
#include "measure/text_cells.h"
#include "platform/services/platform.h"
#include "platform/text/cp932.h"
#include "screen/keys.h"
#include "screen/layout.h"
#include "screen/main_layout.h"
#include "screen/page.h"
#include "shading/shading.h"
#include "state/globals.h"
#include "state/sheet.h"
#include "view/view.h"

namespace {

// A number with `decimals` places; huge values from figure files in
// exponent form so that a column keeps its width.
std::string fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(v) < 1e7 ? "%.*f" : "%.*e", decimals, v);
    return text;
}

// Three significant digits without an exponent, at most five decimals, and
// a sign: the size of an error as it shrinks.
std::string signedSmall(double v) {
    const double size = std::fabs(v);
    int decimals = size > 0 ? 2 - static_cast<int>(std::floor(std::log10(size))) : 0;
    decimals = std::clamp(decimals, 0, 5);
    if (size < 5e-6) return "0";
    char text[48];
    if (size < 1e7)
        std::snprintf(text, sizeof text, "%+.*f", decimals, v);
    else
        std::snprintf(text, sizeof text, "%+.2e", v);
    return text;
}

// A volume in the table: two decimals, or at most 8 characters in the
// measurement page's form where those would not fit, so that a blank always
// stands between two columns.
std::string tableVolume(double v) {
    const std::string two = fixed(v, 2);
    return two.size() <= 8 ? two : measureNumber(v);
}

std::string percent(double sum, double exact) {
    if (!(exact > 0)) return text(TextId::SlicesNoValue);
    return signedSmall((sum - exact) / exact * 100);
}

std::string methodName(SliceMethod method) {
    return text(method == SliceMethod::Discs ? TextId::MethodDiscs : TextId::MethodShells);
}

std::string sampleName(SliceMethod method, SamplePoint sample) {
    const bool discs = method == SliceMethod::Discs;
    switch (sample) {
        case SamplePoint::Lower: return text(discs ? TextId::SampleLower : TextId::SampleAxisSide);
        case SamplePoint::Upper: return text(discs ? TextId::SampleUpper : TextId::SampleOuterSide);
        case SamplePoint::Inner: return text(TextId::SampleInscribed);
        case SamplePoint::Outer: return text(TextId::SampleCircumscribed);
        default: return text(TextId::SampleMid);
    }
}

std::string refusalText(SliceRefusal refusal) {
    return text(refusal == SliceRefusal::HoleInSlab ? TextId::RefusalHoleInSlab : TextId::RefusalDiscsOnly);
}

// Columns of the table: N, discs, their error, shells, their error.
constexpr std::size_t kColumns[] = {3, 9, 9, 9, 9};

std::string tableRow(const std::vector<std::string>& cells) { return padCells(cells, kColumns); }

}  // namespace

SamplePoint nextSample(SliceMethod method, SamplePoint sample) {
    switch (sample) {
        case SamplePoint::Lower: return SamplePoint::Mid;
        case SamplePoint::Mid: return SamplePoint::Upper;
        case SamplePoint::Upper: return method == SliceMethod::Discs ? SamplePoint::Inner : SamplePoint::Lower;
        case SamplePoint::Inner: return SamplePoint::Outer;
        default: return SamplePoint::Lower;
    }
}

std::vector<int> tableCounts(int n) {
    std::vector<int> counts;
    for (int k = 1; k <= n; k *= 2) counts.push_back(k);
    if (counts.back() != n) counts.push_back(n);
    return counts;
}

SlicesText slicesText(const SolidMeasure& measure, const SliceChoice& choice) {
    SlicesText t;
    const bool discs = choice.method == SliceMethod::Discs;
    t.formula = text(discs ? TextId::FormulaDiscs : TextId::FormulaShells);

    const SliceSum sum = sliceSum(measure, choice.method, choice.sample, choice.n);
    const double exact = measure.volume;
    std::string step;
    if (sum.pieces.size() == 1) {
        step = fixed(sum.pieces[0].step / 10, 3) + "cm";
    } else if (!sum.pieces.empty()) {
        step = text(discs ? TextId::SlicesStepHeights : TextId::SlicesStepWidths);
    }
    t.settings = fillText(TextId::SlicesSettings, {methodName(choice.method), sampleName(choice.method, choice.sample),
                                                   std::to_string(sum.n)});
    if (!step.empty()) t.settings += fillText(discs ? TextId::SlicesStepH : TextId::SlicesStepR, {step});

    if (sum.refusal != SliceRefusal::None) {
        t.sums = " " + refusalText(sum.refusal);
    } else {
        t.sums = fillText(TextId::SlicesSums, {fixed(sum.volume / 1000, 2), fixed(exact / 1000, 2),
                                               signedSmall((sum.volume - exact) / 1000)});
        if (exact > 0) t.sums += fillText(TextId::SlicesPercent, {percent(sum.volume, exact)});
    }

    const PappusFigures p = pappusTotal(measure);
    t.pappus = fillText(TextId::SlicesPappus,
                        {fixed(p.centroidR / 10, 2), fixed(p.area / 100, 2), fixed(p.volume / 1000, 2)});

    const std::string& error = text(TextId::SlicesErrorColumn);
    t.tableHeader =
        tableRow({"N", text(TextId::SlicesDiscsColumn), error, text(TextId::SlicesShellsColumn), error});
    for (int n : tableCounts(sum.n)) {
        std::vector<std::string> cells = {std::to_string(n)};
        for (SliceMethod method : {SliceMethod::Discs, SliceMethod::Shells}) {
            const SliceSum s = sliceSum(measure, method, choice.sample, n);
            if (s.refusal != SliceRefusal::None) {
                cells.insert(cells.end(), {text(TextId::SlicesNoValue), ""});
            } else {
                cells.insert(cells.end(), {tableVolume(s.volume / 1000), percent(s.volume, exact)});
            }
        }
        t.tableRows.push_back(tableRow(cells));
    }

    // The pieces left out, the first three by number.
    std::string leftOut;
    int count = 0;
    for (std::size_t i = 0; i < measure.pieces.size(); ++i)
        if (measure.pieces[i].crossesAxis && ++count <= 3) leftOut += (count > 1 ? ", " : "") + std::to_string(i + 1);
    if (count > 3) leftOut += text(TextId::SlicesMorePieces);
    if (count > 0) {
        t.notes.push_back(fillText(TextId::SlicesLeftOut, {leftOut}));
        t.notes.push_back(text(TextId::SlicesLeftOutNote));
    }
    if (measure.pieces.empty()) t.notes.push_back(text(TextId::SlicesNoPiece));
    // Why the midpoint sum may stay off as N grows.
    if (choice.sample == SamplePoint::Mid && slicesStraddleAStep(measure, sum))
        t.notes.push_back(text(TextId::SlicesStraddleStep));
    return t;
}

// ---- the page ------------------------------------------------------------------

namespace {

// The dots of `width` text cells from (row, column).
Rect textCells(int row, int column, std::size_t width) {
    return {(column - 1) * 8, (row - 1) * 16, (column - 1 + static_cast<int>(width)) * 8 - 1, row * 16 - 1};
}

Button textButton(int row, int column, int key, TextId label, const std::string& hint) {
    return {textCells(row, column, static_cast<std::size_t>(textWidth(label)) + hint.size()), key, row, column, label, hint};
}

// The page's buttons and keys, drawn and hit-tested from this one table. The
// cursor keys are two-character keys, so they never meet the letters M and
// P that share their second characters.
const std::vector<Button>& pageButtons() {
    static const std::vector<Button> buttons = {
        textButton(24, 1, kLeftKey, TextId::SlicesHalve, "[←]"_sj),
        textButton(24, 10, kRightKey, TextId::SlicesDouble, "[→]"_sj),
        textButton(24, 19, kUpKey, TextId::SlicesMore, "[↑]"_sj),
        textButton(24, 28, kDownKey, TextId::SlicesFewer, "[↓]"_sj),
        textButton(24, 37, 'M', TextId::SlicesMethod, "[M]"_sj),
        textButton(24, 53, 'P', TextId::SlicesSample, "[P]"_sj),
        returnButton(),
        textButton(25, 19, ' ', TextId::SlicesAddRow, "[Space]"_sj),
        textButton(25, 41, 'E', TextId::SlicesExport, "[E]"_sj),
        textButton(25, 63, 'D', TextId::SlicesPrintSettings, "[D]"_sj),
    };
    return buttons;
}

// The choice after the key of a button that changes it.
SliceChoice applied(SliceChoice c, int key) {
    switch (key) {
        case kLeftKey: c.n = std::max(kMinSlices, c.n / 2); break;
        case kRightKey:
        case ' ': c.n = std::min(kMaxSlices, c.n * 2); break;
        case kUpKey: c.n = std::min(kMaxSlices, c.n + 1); break;
        case kDownKey: c.n = std::max(kMinSlices, c.n - 1); break;
        case 'M':
            c.method = c.method == SliceMethod::Discs ? SliceMethod::Shells : SliceMethod::Discs;
            if (c.method == SliceMethod::Shells && (c.sample == SamplePoint::Inner || c.sample == SamplePoint::Outer))
                c.sample = SamplePoint::Mid;
            break;
        case 'P': c.sample = nextSample(c.method, c.sample); break;
        default: break;
    }
    return c;
}

// The shaded solid of the slices, right of the sheet.
constexpr Rect kSolidBox = {328, 0, 639, 159};
constexpr int kTableRow = 11, kTableColumn = 42, kTableRows = 9;
// The formula under the title and the notes under it; the settings, the
// sums and Pappus's theorem on the rows above the buttons; the centroid's
// legend under the sheet.
constexpr int kFormulaRow = 3, kSettingsRow = 21;
constexpr TextItem kCentroidText{20, 4, 3, TextId::SlicesCentroid};

// The sheet as on the drawing screen (sheetToScreenX and Y), worked out in
// double: profile (r, y) at screen (axis - r, centre line - y).
float screenX(double r) { return static_cast<float>(kAxisScreenX - r); }
float screenY(double y) { return static_cast<float>(kCentreLineScreenY - y); }

// A line clipped to a box (Liang-Barsky); nothing when it lies outside.
void clippedLine(const Rect& box, float x1, float y1, float x2, float y2, int colour) {
    float t0 = 0, t1 = 1;
    const float dx = x2 - x1, dy = y2 - y1;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {x1 - box.left, box.right - x1, y1 - box.top, box.bottom - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return;
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return;
    drawLine(x1 + t0 * dx, y1 + t0 * dy, x1 + t1 * dx, y1 + t1 * dy, colour);
}

void sheetLine(const MeridianPoint& a, const MeridianPoint& b, int colour) {
    clippedLine(kSheet, screenX(a.r), screenY(a.y), screenX(b.r), screenY(b.y), colour);
}

// The profile on the sheet's scale with the slices over it: each rect filled,
// outlined one by one while they stand 2 dots apart or more, otherwise only
// the staircase they make; the drawn profile over them and each piece's
// centroid. A piece right of the axis is shown as its mirror image, as it is
// measured; a piece across the axis in red as drawn.
void drawSheet(const SolidMeasure& m, const SliceSum& sum) {
    fillBox(kSheet.left, kSheet.top, kSheet.right, kSheet.bottom, 5);
    for (const PieceSlices& piece : sum.pieces) {
        for (const SliceRect& r : piece.rects) {
            const float left = std::max<float>(screenX(r.outer), kSheet.left);
            const float right = std::min<float>(screenX(r.inner), kSheet.right);
            const float top = std::max<float>(screenY(r.top), kSheet.top);
            const float bottom = std::min<float>(screenY(r.bottom), kSheet.bottom);
            if (left <= right && top <= bottom) fillBox(left, top, right, bottom, 1);
        }
        if (piece.step >= 2) {
            for (const SliceRect& r : piece.rects) {
                const MeridianPoint corners[4] = {{r.inner, r.bottom}, {r.outer, r.bottom}, {r.outer, r.top}, {r.inner, r.top}};
                for (int i = 0; i < 4; ++i) sheetLine(corners[i], corners[(i + 1) % 4], 6);
            }
        } else {
            for (const MeridianSegment& s : sliceOutline(piece, sum.method)) sheetLine(s[0], s[1], 6);
        }
    }
    for (const SolidPiece& piece : m.pieces) {
        if (piece.crossesAxis) {
            for (int i = piece.firstVertex; i < piece.lastVertex; ++i)
                clippedLine(kSheet, sheetToScreenX(state::vertexX[i]), sheetToScreenY(state::vertexY[i]),
                            sheetToScreenX(state::vertexX[i + 1]), sheetToScreenY(state::vertexY[i + 1]), 4);
            continue;
        }
        for (std::size_t i = 0; i + 1 < piece.points.size(); ++i) sheetLine(piece.points[i], piece.points[i + 1], 7);
        const PappusFigures p = pappus(piece);
        if (p.area > 0) {
            const float x = screenX(p.centroidR), y = screenY(p.centroidY);
            clippedLine(kSheet, x - 4, y, x + 4, y, 3);
            clippedLine(kSheet, x, y - 4, x, y + 4, 3);
        }
    }
    drawLine(kAxisScreenX, kSheet.top - 8, kAxisScreenX, kSheet.bottom + 8, 2);
}

// The outlines of thin washers: in the shading palette's colour 6.
constexpr int kThinWasherColour = 6;

// Whether some washer (a disc with a hole) is thin: narrower from its hole
// to its rim than its slab is high, or than two dots in the solid's box at
// the box's scale.
bool thinWashers(const SliceSum& sum, float scale, const ScreenPlacement& place) {
    if (sum.method != SliceMethod::Discs) return false;
    for (const PieceSlices& piece : sum.pieces)
        for (const SliceRect& r : piece.rects) {
            if (r.inner <= 0) continue;
            if (r.outer - r.inner < r.top - r.bottom) return true;
            const float y = static_cast<float>((r.bottom + r.top) / 2);
            const ScreenPoint a = place(viewProjection(pointInViewPlane(static_cast<float>(r.inner), y, 1)));
            const ScreenPoint b = place(viewProjection(pointInViewPlane(static_cast<float>(r.outer), y, 1)));
            if (std::fabs(b.x - a.x) * scale < 2) return true;
        }
    return false;
}

// The solid the slices make, drawn as the shaded display draws a profile
// but smaller into the solid's box, in the colours its palette shows the
// levels in (so the page keeps its own palette): the staircase outline of
// every piece's slices swept round the axis; over it the true solid's
// outline, its meridian on both sides.
void drawSolid(const SolidMeasure& m, const SliceSum& sum) {
    std::vector<float> x = {0}, y = {0}, link = {0};
    for (const PieceSlices& piece : sum.pieces)
        for (const MeridianSegment& s : sliceOutline(piece, sum.method))
            for (int end = 0; end < 2; ++end) {
                x.push_back(static_cast<float>(s[end].r));
                y.push_back(static_cast<float>(s[end].y));
                link.push_back(end == 0 ? 1 : 0);
            }
    const int count = static_cast<int>(x.size()) - 1;
    // The sweep numbers its segments in 16 bits.
    if (count < 2 || count > 32000) return;

    // Fit the box: the projected points of every vertex and of the true
    // meridians all round the back and the front.
    const ScreenPlacement place(state::profile.axis);
    float left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    // The angles' cosines and sines, worked out once for all the points.
    std::vector<std::array<float, 2>> turns;
    for (float a = 90; a <= 270; a += 15) {
        const float theta = a * 3.14159f / 180;
        turns.push_back({std::cos(theta), std::sin(theta)});
    }
    auto take = [&](double r, double h) {
        for (const auto& [cosA, sinA] : turns) {
            const ScreenPoint p = viewProjection(turnedPoint(static_cast<float>(r), static_cast<float>(h), cosA, sinA));
            // and the point mirrored across the axis
            for (const ScreenPoint q : {place(p), place({2 * kAxisScreenX - p.x, p.y})}) {
                left = std::min(left, q.x);
                right = std::max(right, q.x);
                top = std::min(top, q.y);
                bottom = std::max(bottom, q.y);
            }
        }
    };
    for (int i = 1; i <= count; ++i) take(x[i], y[i]);
    for (const SolidPiece& piece : m.pieces)
        if (!piece.crossesAxis)
            for (const MeridianPoint& q : piece.points) take(q.r, q.y);
    const float width = static_cast<float>(kSolidBox.right - kSolidBox.left - 8);
    const float height = static_cast<float>(kSolidBox.bottom - kSolidBox.top - 8);
    const float scale = std::min({2.0f, width / std::max(right - left, 1.0f), height / std::max(bottom - top, 1.0f)});
    const ShadingView view = {true,
                              scale,
                              (left + right) / 2,
                              (top + bottom) / 2,
                              (kSolidBox.left + kSolidBox.right) / 2.0f,
                              (kSolidBox.top + kSolidBox.bottom) / 2.0f,
                              {0, 1, 4, 5, 2, 3, 6, 7}};

    // A meridian segment on both sides of the axis in the plane square to
    // the view, in the box.
    auto outline = [&](const MeridianPoint& a, const MeridianPoint& b, int colour) {
        for (float side : {-1.0f, 1.0f}) {
            const ScreenPoint p =
                place(viewProjection(pointInViewPlane(static_cast<float>(a.r), static_cast<float>(a.y), side)));
            const ScreenPoint q =
                place(viewProjection(pointInViewPlane(static_cast<float>(b.r), static_cast<float>(b.y), side)));
            drawLine(view.x(p.x), view.y(p.y), view.x(q.x), view.y(q.y), colour);
        }
    };
    if (thinWashers(sum, scale, place)) {
        // Thin washers shade as a jumble of stripes: their outlines tell
        // more.
        for (const PieceSlices& piece : sum.pieces)
            for (const MeridianSegment& s : sliceOutline(piece, sum.method)) outline(s[0], s[1], kThinWasherColour);
    } else {
        ShadingScene scene = prepareShading({count, x.data(), y.data(), link.data()},
                                            stepAngleTable[state::shadingStepIndex], state::strongContrast != 0);
        scene.view = view;
        scene.place = place;
        paintShadedSweep(scene);
    }
    for (const SolidPiece& piece : m.pieces) {
        if (piece.crossesAxis) continue;
        for (std::size_t i = 0; i + 1 < piece.points.size(); ++i) outline(piece.points[i], piece.points[i + 1], 7);
    }
}

void drawPage(const SliceChoice& choice, bool buttons) {
    const SolidMeasure m = measureSolid(state::profile);
    const SliceSum sum = sliceSum(m, choice.method, choice.sample, choice.n);
    const SlicesText t = slicesText(m, choice);

    clearScreen();
    drawTitleBar(TextId::SlicesTitle);
    printAt(kFormulaRow, 1, 7, " " + t.formula);
    for (std::size_t i = 0; i < t.notes.size() && i < 2; ++i)
        printAt(kFormulaRow + 1 + static_cast<int>(i), 1, 6, t.notes[i]);
    drawSheet(m, sum);
    printItem(kCentroidText);
    drawSolid(m, sum);

    printAt(kTableRow, kTableColumn, 7, t.tableHeader);
    const std::size_t rows = t.tableRows.size(), first = rows > kTableRows ? rows - kTableRows : 0;
    for (std::size_t i = first; i < rows; ++i)
        printAt(kTableRow + 1 + static_cast<int>(i - first), kTableColumn, i + 1 == rows ? 6 : 7, t.tableRows[i]);

    printAt(kSettingsRow, 1, 6, t.settings);
    printAt(kSettingsRow + 1, 1, 7, t.sums);
    printAt(kSettingsRow + 2, 1, 7, t.pappus);
    if (buttons) drawPageButtons(pageButtons(), kPageStyle);
}

}  // namespace

void drawSlicesPicture(const SliceChoice& choice) { drawPage(choice, false); }

void slicesPage() {
    SliceChoice choice;
    drawPage(choice, true);
    for (;;) {
        const int key = waitForPageButton("slices", pageButtons(), kPageStyle);
        if (key == 'B') return;
        if (key == 'E' || key == 'D') {
            const SolidMeasure m = measureSolid(state::profile);
            const SliceSum sum = sliceSum(m, choice.method, choice.sample, choice.n);
            std::string written;
            if (key == 'E') {
                written = exportSlicesDialog(m, sum);
            } else {
                printSettingsDialog([&] { return printPlanLines(sum, planPrint(m, sum, state::printSettings)); });
            }
            drawPage(choice, true);
            if (!written.empty()) showPageRow(2, written, 6);
            continue;
        }
        const SliceChoice next = applied(choice, key);
        if (next.method == choice.method && next.sample == choice.sample && next.n == choice.n) continue;
        choice = next;
        drawPage(choice, true);
    }
}

#include "measure/slices_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "dialogs/print_dialog.h"
#include "formula/expression.h"
#include "measure/export_dialog.h"
#include "measure/measure_page.h"
#include "measure/page_scale.h"
#include "measure/text_cells.h"
#include "platform/services/platform.h"
#include "platform/text/cp932.h"
#include "screen/axis_text.h"
#include "screen/keys.h"
#include "screen/layout.h"
#include "screen/main_layout.h"
#include "screen/page.h"
#include "shading/shading.h"
#include "state/globals.h"
#include "state/sheet.h"
#include "view/view.h"

namespace {

constexpr double kPiValue = 3.14159265358979323846;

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

std::vector<int> tableCounts(int n, const std::vector<int>& added) {
    std::vector<int> counts;
    for (int k = 1; k <= n; k *= 2) counts.push_back(k);
    counts.push_back(n);
    counts.insert(counts.end(), added.begin(), added.end());
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

SliceUnits sliceUnits(const SolidMeasure& measure, const std::string& formulaLine) {
    SliceUnits u;
    if (const auto v = exactVolume(measure, formulaLine); v && v->formula) {
        const FormulaSolid& f = *v->formula;
        u.formula = true;
        u.dotsPerUnit = f.scale;
        u.origin = f.origin;
        const char other = f.variable == 'x' ? 'y' : 'x';
        u.along = f.across ? other : f.variable;
        u.exact = *v;
    }
    return u;
}

namespace {

// "_{0}^{10}": the limits of the integral, in the page's units; none for
// several pieces, which each have their own.
std::string limits(const SliceSum& sum, const SliceUnits& u) {
    if (sum.pieces.size() != 1) return {};
    const PieceSlices& p = sum.pieces[0];
    const bool discs = sum.method == SliceMethod::Discs;
    auto at = [&](double dots) { return formulaNumberText(discs ? u.height(dots) : dots / u.dotsPerUnit); };
    return "_{" + at(p.from) + "}^{" + at(p.to) + "}";
}

// Whether a slab of the sum is a washer: it has a hole, or more than one ring.
bool anyWasher(const SliceSum& sum) {
    for (const PieceSlices& p : sum.pieces) {
        int last = -1;
        for (const SliceRect& r : p.rects) {
            if (r.inner > 0 || r.slice == last) return true;
            last = r.slice;
        }
    }
    return false;
}

// The integral (and its sum) for the axis: about the x-axis in f(x), about
// y = k and x = h with the axis written out, about an oblique line in the
// distance from it; washers as the difference of two discs.
std::string formulaText(bool discs, bool washers, const Axis& a) {
    if (discs && washers)
        return text(a.dy == 0   ? TextId::FormulaWashersAboutHorizontal
                    : a.dx == 0 ? TextId::FormulaWashersAboutVertical
                                : TextId::FormulaWashersAboutLine);
    if (a.dy == 0 && a.y == 0) return text(discs ? TextId::FormulaDiscsAboutX : TextId::FormulaShellsAboutX);
    if (a.dy == 0) {
        const std::string k = offsetText(a.y / 10.0);
        return fillText(discs ? TextId::FormulaDiscsAboutYK : TextId::FormulaShellsAboutYK, {k, k});
    }
    if (a.dx == 0) {
        const std::string h = offsetText(a.x / 10.0);
        return fillText(discs ? TextId::FormulaDiscsAboutXH : TextId::FormulaShellsAboutXH, {h, h});
    }
    return text(discs ? TextId::FormulaDiscsAboutLine : TextId::FormulaShellsAboutLine);
}

}  // namespace

std::string sliceFormulaLine(const SliceSum& sum, const SliceUnits& u) {
    const std::string lim = limits(sum, u), v(1, u.along);
    if (sum.method == SliceMethod::Shells)
        return fillText(sum.sample == SamplePoint::Mid ? TextId::FormulaShells : TextId::FormulaTubes, {lim});
    if (anyWasher(sum)) return fillText(TextId::FormulaWashers, {lim, v, v});
    return fillText(TextId::FormulaDiscs, {lim, v, v, v});
}

SlicesText slicesText(const SolidMeasure& measure, const SliceChoice& choice, const std::string& formulaLine,
                      const std::vector<int>& addedRows, const Axis& axis, const SliceSum* chosenSum) {
    SlicesText t;
    const bool discs = choice.method == SliceMethod::Discs;
    SliceUnits u = sliceUnits(measure, formulaLine);
    // Slabs along a drawn axis step in x along a horizontal one, in t along
    // an oblique one.
    if (!u.formula && !isDefaultAxis(axis) && axis.dx != 0) u.along = axis.dy == 0 ? 'x' : 't';
    const double cube = u.dotsPerUnit * u.dotsPerUnit * u.dotsPerUnit;

    const SliceSum sum = chosenSum ? *chosenSum : sliceSum(measure, choice.method, choice.sample, choice.n);
    // A formula figure's line is written in its own units and letters, whatever its axis.
    t.formula = u.formula || isDefaultAxis(axis) ? sliceFormulaLine(sum, u) : formulaText(discs, anyWasher(sum), axis);
    // The volume the sums close in on: the formula's for a formula figure.
    const double exact = u.formula ? u.exact.value * cube : measure.volume;
    std::string step;
    if (sum.pieces.size() == 1) {
        step = u.formula ? formulaNumberText(sum.pieces[0].step / u.dotsPerUnit)
                         : fixed(sum.pieces[0].step / 10, 3) + "cm";
    } else if (!sum.pieces.empty()) {
        step = text(discs ? TextId::SlicesStepHeights : TextId::SlicesStepWidths);
    }
    t.settings = fillText(TextId::SlicesSettings,
                          {methodName(choice.method), sampleName(choice.method, choice.sample), std::to_string(sum.n)});
    if (!step.empty())
        t.settings += discs ? fillText(TextId::SlicesStepH, {std::string(1, u.along), step})
                            : fillText(TextId::SlicesStepR, {step});

    if (sum.refusal != SliceRefusal::None) {
        t.sums = " " + refusalText(sum.refusal);
    } else if (u.formula) {
        char value[32];
        std::snprintf(value, sizeof value, "%.6g", sum.volume / cube);
        t.sums = fillText(TextId::SlicesSumsFormula, {value, exactVolumeText(u.exact)});
    } else {
        t.sums = fillText(TextId::SlicesSums, {fixed(sum.volume / 1000, 2), fixed(exact / 1000, 2),
                                               signedSmall((sum.volume - exact) / 1000)});
        if (exact > 0) t.sums += fillText(TextId::SlicesPercent, {percent(sum.volume, exact)});
    }

    const PappusFigures p = pappusTotal(measure);
    t.pappus = u.formula
                   ? fillText(TextId::SlicesPappusUnits, {formulaNumberText(p.centroidR / u.dotsPerUnit),
                                                          formulaNumberText(p.area / (u.dotsPerUnit * u.dotsPerUnit)),
                                                          formulaNumberText(p.volume / cube)})
                   : fillText(TextId::SlicesPappus,
                              {fixed(p.centroidR / 10, 2), fixed(p.area / 100, 2), fixed(p.volume / 1000, 2)});

    const std::string& error = text(TextId::SlicesErrorColumn);
    t.tableHeader = tableRow({"N", text(TextId::SlicesDiscsColumn), error, text(TextId::SlicesShellsColumn), error});
    for (int n : tableCounts(sum.n, addedRows)) {
        std::vector<std::string> cells = {std::to_string(n)};
        for (SliceMethod method : {SliceMethod::Discs, SliceMethod::Shells}) {
            const bool chosen = method == choice.method && n == choice.n;
            const SliceSum s = chosen ? sum : sliceSum(measure, method, choice.sample, n);
            if (s.refusal != SliceRefusal::None) {
                cells.insert(cells.end(), {text(TextId::SlicesNoValue), ""});
            } else if (u.formula) {
                char value[32];
                std::snprintf(value, sizeof value, "%.4f", s.volume / cube);
                cells.insert(cells.end(), {value, percent(s.volume, exact)});
            } else {
                cells.insert(cells.end(), {tableVolume(s.volume / 1000), percent(s.volume, exact)});
            }
        }
        t.tableRows.push_back(tableRow(cells));
    }

    // The numbers of a piece crossing itself are those of what it encloses.
    if (std::any_of(measure.pieces.begin(), measure.pieces.end(),
                    [](const SolidPiece& p) { return p.selfCrossing && !p.folded; }))
        t.notes.push_back(" " + text(TextId::SolidSelfCrossing));
    // A closed piece across the axis is its fold.
    if (std::any_of(measure.pieces.begin(), measure.pieces.end(), [](const SolidPiece& p) { return p.folded; }))
        t.notes.push_back(" " + text(TextId::SolidFolded));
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

namespace {

// Where slice k (0-based) of n takes its sample along the span, as the sums do.
double samplePosition(double from, double to, int k, int n, SamplePoint sample) {
    const double step = (to - from) / n;
    switch (sample) {
        case SamplePoint::Lower: return from + step * k;
        case SamplePoint::Upper: return k + 1 == n ? to : from + step * (k + 1);
        default: return from + (to - from) * (2 * k + 1) / (2.0 * n);
    }
}

}  // namespace

std::vector<SliceTableRow> sliceTable(const SliceSum& sum, const SliceUnits& u) {
    std::vector<SliceTableRow> rows;
    if (sum.refusal != SliceRefusal::None) return rows;
    const bool discs = sum.method == SliceMethod::Discs;
    const double unit = u.dotsPerUnit, cube = unit * unit * unit;
    const bool extreme = sum.sample == SamplePoint::Inner || sum.sample == SamplePoint::Outer;
    double running = 0;
    for (const PieceSlices& p : sum.pieces) {
        for (int k = 0; k < sum.n; ++k) {
            SliceTableRow row;
            row.piece = p.piece + 1;
            row.k = k + 1;
            row.sampled = !extreme;
            const double at = samplePosition(p.from, p.to, k, sum.n, sum.sample);
            row.sample = discs ? u.height(at) : at / unit;
            row.step = p.step / unit;
            double dots = 0;  // the term in cubic dots, as the sum adds it
            double inner = 0, outer = 0;
            for (const SliceRect& r : p.rects) {
                if (r.slice != k) continue;
                if (discs) {
                    row.radii.insert(row.radii.end(), {r.outer / unit, r.inner / unit});
                    dots += kPiValue * (r.outer * r.outer - r.inner * r.inner) * p.step;
                } else {
                    inner = r.inner;
                    outer = r.outer;
                    row.height += (r.top - r.bottom) / unit;
                }
            }
            if (!discs) {
                // The tube drawn: its radii are the band's ends whether or not it has rings.
                inner = p.from + (p.to - p.from) * k / sum.n;
                outer = k + 1 == sum.n ? p.to : p.from + (p.to - p.from) * (k + 1) / sum.n;
                row.radii = {outer / unit, inner / unit};
                dots = kPiValue * (outer * outer - inner * inner) * row.height * unit;
            }
            if (discs && row.radii.empty()) row.radii = {0, 0};
            row.value = dots / cube;
            running += dots;
            row.runningSum = running / cube;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::string sliceTermText(const SliceTableRow& row, SliceMethod method, SamplePoint sample) {
    auto n = [](double v) { return formulaNumberText(v); };
    const std::string times = "×"_sj, minus = "−"_sj, pi = "π"_sj;
    if (method == SliceMethod::Shells) {
        if (sample == SamplePoint::Mid)
            return "2" + pi + times + n(row.sample) + times + n(row.height) + times + n(row.step);
        return pi + times + "(" + n(row.radii[0]) + "^2" + minus + n(row.radii[1]) + "^2)" + times + n(row.height);
    }
    if (row.radii.size() == 2 && row.radii[1] == 0) return pi + times + n(row.radii[0]) + "^2" + times + n(row.step);
    std::string rings;
    for (std::size_t i = 0; i + 1 < row.radii.size(); i += 2)
        rings += (i ? "+" : "") + n(row.radii[i]) + "^2" + minus + n(row.radii[i + 1]) + "^2";
    return pi + times + "(" + rings + ")" + times + n(row.step);
}

// ---- the page ------------------------------------------------------------------

namespace {

// The dots of `width` text cells from (row, column).
Rect textCells(int row, int column, std::size_t width) {
    return {(column - 1) * 8, (row - 1) * 16, (column - 1 + static_cast<int>(width)) * 8 - 1, row * 16 - 1};
}

Button textButton(int row, int column, int key, TextId label, const std::string& hint) {
    return {textCells(row, column, static_cast<std::size_t>(textWidth(label)) + hint.size()),
            key,
            row,
            column,
            label,
            hint};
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
        textButton(24, 64, 'W', TextId::SlicesWorksheet, "[W]"_sj),
        // At the end of Pappus's row, whose text keeps to the 73 columns before it.
        textButton(23, 74, 'T', TextId::SlicesTableButton, "[T]"_sj),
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
        case kRightKey: c.n = std::min(kMaxSlices, c.n * 2); break;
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

// The shaded solid of the slices is right of the sheet, in kSolidBox.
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

// A point (r, z) of the axis' frame on the sheet's screen: for the default
// axis screenX, screenY; for another the sheet point the frame gives.
ScreenPoint sheetPoint(const AxisFrame& frame, bool moved, double r, double z) {
    if (!moved) return {screenX(r), screenY(z)};
    double x = 0, y = 0;
    frame.toSheet(r, z, x, y);
    return {static_cast<float>(kAxisScreenX - x), static_cast<float>(kCentreLineScreenY - y)};
}

// A convex four-sided figure filled row by row, within the box.
void fillQuad(const Rect& box, const ScreenPoint (&q)[4], int colour) {
    float top = INFINITY, bottom = -INFINITY;
    for (const ScreenPoint& p : q) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    if (!std::isfinite(top) || !std::isfinite(bottom)) return;
    for (int y = std::max(box.top, static_cast<int>(std::ceil(top))); y <= std::min<float>(box.bottom, bottom); ++y) {
        float from = INFINITY, to = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            const ScreenPoint &a = q[i], &b = q[(i + 1) % 4];
            if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
            const float x = a.y == b.y ? std::min(a.x, b.x) : a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            const float x2 = a.y == b.y ? std::max(a.x, b.x) : x;
            from = std::min(from, x);
            to = std::max(to, x2);
        }
        const float left = std::max<float>(std::ceil(from), box.left),
                    right = std::min<float>(std::floor(to), box.right);
        if (left <= right) fillBox(left, y, right, y, colour);
    }
}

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
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return;
    drawLine(x1 + t0 * dx, y1 + t0 * dy, x1 + t1 * dx, y1 + t1 * dy, colour);
}

// The profile's room: the sheet between the scale's row and the centroid's
// legend (rows 7 to 19).
constexpr Rect kSheetRoom{kSheet.left, kSheet.top + 16, kSheet.right, 303};
constexpr int kScaleRow = 6;

// The sheet's picture fitted to its room: scaled about the axis and moved up
// or down. Nothing moves at 1：1 when the profile fits where it is.
struct SheetZoom {
    float scale = 1, fromY = 0, toY = 0;
    ScreenPoint operator()(ScreenPoint p) const {
        return {kAxisScreenX + (p.x - kAxisScreenX) * scale, toY + (p.y - fromY) * scale};
    }
};

// The scale both pictures of the page share: the largest at which the
// profile fits its room and the solid its box. For an axis other than the
// default the sheet stays as on the drawing screen and the solid's box
// fits itself.
struct SlicesFit {
    SheetZoom zoom;
    PageScale scale;
    bool shared = true;
};

// The solid's box, where the shaded slices go.
constexpr Rect kSolidBox = {328, 0, 639, 159};

SlicesFit slicesFit(const SolidMeasure& m) {
    SlicesFit fit;
    if (!isDefaultAxis(state::profile.axis)) {
        fit.shared = false;
        return fit;
    }
    double most = 0, low = INFINITY, high = -INFINITY;
    float left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const SolidPiece& piece : m.pieces) {
        if (piece.crossesAxis) continue;
        for (const MeridianPoint& q : piece.points) {
            most = std::max(most, q.r);
            low = std::min(low, q.y);
            high = std::max(high, q.y);
            // The solid's box: the meridian turned all round, as drawSolid fits it.
            for (int a = 90; a <= 270; a += 15) {
                const float theta = static_cast<float>(a) * 3.14159f / 180;
                const ScreenPoint p = viewProjection(
                    turnedPoint(static_cast<float>(q.r), static_cast<float>(q.y), std::cos(theta), std::sin(theta)));
                for (const float x : {p.x, 2 * kAxisScreenX - p.x})
                    left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, p.y), bottom = std::max(bottom, p.y);
            }
        }
    }
    if (!(low <= high) || !std::isfinite(most) || !std::isfinite(high - low)) return fit;
    const float sheetW = kAxisScreenX - kSheetRoom.left - 4, sheetH = kSheetRoom.bottom - kSheetRoom.top - 8;
    const float boxW = kSolidBox.right - kSolidBox.left - 8, boxH = kSolidBox.bottom - kSolidBox.top - 8;
    const float most1 = std::max(static_cast<float>(most), 1e-3f),
                tall = std::max(static_cast<float>(high - low), 1e-3f);
    fit.scale = largestScaleUpTo(std::min(
        {sheetW / most1, sheetH / tall, boxW / std::max(right - left, 1e-3f), boxH / std::max(bottom - top, 1e-3f)}));
    const float topY = screenY(high), bottomY = screenY(low);
    const bool fitsAsDrawn = topY >= kSheetRoom.top && bottomY <= kSheetRoom.bottom;
    fit.zoom.scale = fit.scale.factor();
    if (fit.scale.picture != fit.scale.solid || !fitsAsDrawn) {
        fit.zoom.fromY = (topY + bottomY) / 2;
        fit.zoom.toY = (kSheetRoom.top + kSheetRoom.bottom + 1) / 2.0f;
    }
    return fit;
}

// The sheet's picture of the axis' frame: where its points go.
struct SheetView {
    AxisFrame frame{state::profile.axis};
    bool moved = !isDefaultAxis(state::profile.axis);
    SheetZoom zoom;
    ScreenPoint at(double r, double z) const {
        return moved ? sheetPoint(frame, moved, r, z) : zoom(sheetPoint(frame, moved, r, z));
    }
    ScreenPoint at(const MeridianPoint& p) const { return at(p.r, p.y); }
};

void sheetLine(const SheetView& view, const MeridianPoint& a, const MeridianPoint& b, int colour) {
    const ScreenPoint p = view.at(a), q = view.at(b);
    clippedLine(kSheet, p.x, p.y, q.x, q.y, colour);
}

// The profile on the sheet's scale with the slices over it: each rect filled,
// outlined one by one while they stand 2 dots apart or more, otherwise only
// the staircase they make; the drawn profile over them and each piece's
// centroid. A piece right of the axis is shown as its mirror image, as it is
// measured; a piece across the axis in red as drawn.
void drawSheet(const SolidMeasure& m, const SliceSum& sum, const SheetZoom& zoom) {
    SheetView view;
    view.zoom = zoom;
    fillBox(kSheet.left, kSheet.top, kSheet.right, kSheet.bottom, 5);
    for (const PieceSlices& piece : sum.pieces) {
        for (const SliceRect& r : piece.rects) {
            if (view.moved) {
                const ScreenPoint q[4] = {view.at(r.inner, r.bottom), view.at(r.outer, r.bottom),
                                          view.at(r.outer, r.top), view.at(r.inner, r.top)};
                fillQuad(kSheet, q, 1);
                continue;
            }
            const ScreenPoint outerTop = view.at(r.outer, r.top), innerBottom = view.at(r.inner, r.bottom);
            const float left = std::max<float>(outerTop.x, kSheet.left);
            const float right = std::min<float>(innerBottom.x, kSheet.right);
            const float top = std::max<float>(outerTop.y, kSheet.top);
            const float bottom = std::min<float>(innerBottom.y, kSheet.bottom);
            if (left <= right && top <= bottom) fillBox(left, top, right, bottom, 1);
        }
        if (piece.step >= 2) {
            for (const SliceRect& r : piece.rects) {
                const MeridianPoint corners[4] = {
                    {r.inner, r.bottom}, {r.outer, r.bottom}, {r.outer, r.top}, {r.inner, r.top}};
                for (int i = 0; i < 4; ++i) sheetLine(view, corners[i], corners[(i + 1) % 4], 6);
            }
        } else {
            for (const MeridianSegment& s : sliceOutline(piece, sum.method)) sheetLine(view, s[0], s[1], 6);
        }
    }
    for (const SolidPiece& piece : m.pieces) {
        if (piece.crossesAxis) {
            for (int i = piece.firstVertex; i < piece.lastVertex; ++i) {
                const ScreenPoint a = view.zoom({sheetToScreenX(state::vertexX[i]), sheetToScreenY(state::vertexY[i])});
                const ScreenPoint b =
                    view.zoom({sheetToScreenX(state::vertexX[i + 1]), sheetToScreenY(state::vertexY[i + 1])});
                clippedLine(kSheet, a.x, a.y, b.x, b.y, 4);
            }
            continue;
        }
        for (std::size_t i = 0; i + 1 < piece.points.size(); ++i)
            sheetLine(view, piece.points[i], piece.points[i + 1], 7);
        const PappusFigures p = pappus(piece);
        if (p.area > 0) {
            const ScreenPoint c = view.at(p.centroidR, p.centroidY);
            const float x = c.x, y = c.y;
            clippedLine(kSheet, x - 4, y, x + 4, y, 3);
            clippedLine(kSheet, x, y - 4, x, y + 4, 3);
        }
    }
    if (!view.moved) {
        drawLine(kAxisScreenX, kSheet.top - 8, kAxisScreenX, kSheet.bottom + 8, 2);
    } else if (float end[4]; axisLineInBox(state::profile.axis, kSheet, end)) {
        drawLine(end[0], end[1], end[2], end[3], 2);
    }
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
void drawSolid(const SolidMeasure& m, const SliceSum& sum, const SlicesFit& fit) {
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
    // The page's shared scale, unless the slices reach beyond the solid.
    const float fits = std::min(width / std::max(right - left, 1.0f), height / std::max(bottom - top, 1.0f));
    const float scale = fit.shared ? std::min(fit.scale.factor(), fits) : std::min(2.0f, fits);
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

void drawPage(const SliceChoice& choice, bool buttons, const std::vector<int>& added = {}) {
    const SolidMeasure m = measureSolid(state::profile);
    const SliceSum sum = sliceSum(m, choice.method, choice.sample, choice.n);
    const SlicesText t = slicesText(m, choice, state::figureFormula, added, state::profile.axis, &sum);

    clearScreen();
    drawTitleBar(TextId::SlicesTitle);
    // Left of the solid's box: a formula too long for it on two rows, the
    // integral and then the sum.
    int row = kFormulaRow;
    const std::string line = " " + t.formula, approx = " ≒ "_sj;
    const std::size_t split = line.find(approx);
    if (textColumns(line) > kSolidBox.left / 8 && split != std::string::npos) {
        printAt(row++, 1, 7, line.substr(0, split));
        printAt(row++, 1, 7, "   " + line.substr(split));
    } else {
        printAt(row++, 1, 7, line);
    }
    // The notes down to the row above the sheet.
    for (std::size_t i = 0; i < t.notes.size() && row <= kFormulaRow + 2; ++i) printAt(row++, 1, 6, t.notes[i]);
    const SlicesFit fit = slicesFit(m);
    drawSheet(m, sum, fit.zoom);
    printItem(kCentroidText);
    printAt(kScaleRow, 4, 3, fillText(TextId::SlicesScale, {scaleText(fit.scale)}));
    drawSolid(m, sum, fit);

    printAt(kTableRow, kTableColumn, 7, t.tableHeader);
    const std::size_t rows = t.tableRows.size(), first = rows > kTableRows ? rows - kTableRows : 0;
    for (std::size_t i = first; i < rows; ++i)
        printAt(kTableRow + 1 + static_cast<int>(i - first), kTableColumn, i + 1 == rows ? 6 : 7, t.tableRows[i]);

    printAt(kSettingsRow, 1, 6, t.settings);
    printAt(kSettingsRow + 1, 1, 7, t.sums);
    printAt(kSettingsRow + 2, 1, 7, t.pappus);
    if (buttons) drawPageButtons(pageButtons(), kPageStyle);
}

WorksheetWriter worksheetWriter = nullptr;

}  // namespace

namespace {

// The slice table's page: the formula line, one row a slice, paged as the
// measurement page pages its pieces; the last running sum is V_N. The
// formula and the column headings above the rows, the last sum under them.
constexpr int kSliceFormulaRow = 3, kSliceHeadingRow = 4, kSliceRowsFirst = 5, kSliceRowsPerPage = 16,
              kSliceLastSumRow = 22;
constexpr std::size_t kSliceColumns[] = {5, 10, 17, 24, 11, 11};

const Button& sliceTableBack() {
    static const Button button{{0, 384, 159, 399}, 'B', 25, 1, TextId::SliceTableBack, "[B]"_sj};
    return button;
}

std::span<const Button> sliceTableKeys() {
    static const std::string none;
    constexpr Rect kNoButton{0, 0, -1, -1};
    static const Button keys[] = {sliceTableBack(),
                                  {kNoButton, kUpKey, 0, 0, TextId::SliceTableBack, none},
                                  {kNoButton, '8', 0, 0, TextId::SliceTableBack, none},
                                  {kNoButton, kDownKey, 0, 0, TextId::SliceTableBack, none},
                                  {kNoButton, '2', 0, 0, TextId::SliceTableBack, none}};
    return keys;
}

std::string cut(const std::string& s, std::size_t width) { return s.size() < width ? s : cutToBytes(s, width - 1); }

// A whole row of the text layer: blanks to its end, or cut at it.
std::string wholeRow(const std::string& s) {
    return s.size() < 80 ? s + std::string(80 - s.size(), ' ') : cutToBytes(s, 80);
}

void drawSliceRows(const std::vector<SliceTableRow>& rows, const SliceSum& sum, std::size_t first) {
    const bool pieces = sum.pieces.size() > 1;
    for (int i = 0; i < kSliceRowsPerPage; ++i) {
        const std::size_t at = first + static_cast<std::size_t>(i);
        std::string line;
        if (at < rows.size()) {
            const SliceTableRow& r = rows[at];
            std::string radii;
            if (sum.method == SliceMethod::Shells) {
                radii = "H＝"_sj + formulaNumberText(r.height);
            } else {
                for (std::size_t j = 0; j < r.radii.size(); ++j)
                    if (j % 2 == 0 || r.radii[j] != 0) radii += (j ? " " : "") + formulaNumberText(r.radii[j]);
            }
            line = padCells({(pieces ? std::to_string(r.piece) + ":" : "") + std::to_string(r.k),
                             r.sampled ? formulaNumberText(r.sample) : text(TextId::SlicesNoValue), cut(radii, 17),
                             cut(sliceTermText(r, sum.method, sum.sample), 24), formulaNumberText(r.value),
                             formulaNumberText(r.runningSum)},
                            kSliceColumns);
        }
        printAt(kSliceRowsFirst + i, 1, at + 1 == rows.size() ? 6 : 7, wholeRow(line));
    }
    std::string paging;
    if (rows.size() > static_cast<std::size_t>(kSliceRowsPerPage)) {
        const std::size_t last = std::min(first + kSliceRowsPerPage, rows.size());
        paging = fillText(TextId::SliceTablePaging,
                          {std::to_string(first + 1), std::to_string(last), std::to_string(rows.size())});
    }
    printAt(kSliceRowsFirst + kSliceRowsPerPage, 1, 6, wholeRow(paging));
}

}  // namespace

void sliceTablePage(const SliceChoice& choice) {
    const SolidMeasure m = measureSolid(state::profile);
    const SliceSum sum = sliceSum(m, choice.method, choice.sample, choice.n);
    const SliceUnits u = sliceUnits(m, state::figureFormula);
    const std::vector<SliceTableRow> rows = sliceTable(sum, u);
    const SlicesText t = slicesText(m, choice, state::figureFormula, {}, state::profile.axis, &sum);

    clearScreen();
    drawTitleBar(TextId::SliceTableTitle);
    printAt(kSliceFormulaRow, 1, 7, " " + t.formula);
    printAt(kSliceHeadingRow, 1, 6,
            padCells({"k", text(TextId::SliceTableSample),
                      text(choice.method == SliceMethod::Shells ? TextId::SliceTableHeight : TextId::SliceTableRadii),
                      text(TextId::SliceTableTerm), text(TextId::SliceTableValue), text(TextId::SliceTableSum)},
                     kSliceColumns));
    std::size_t first = 0;
    drawSliceRows(rows, sum, first);
    printAt(kSliceLastSumRow, 1, 7,
            rows.empty() ? t.sums : fillText(TextId::SliceTableLast, {formulaNumberText(rows.back().runningSum)}));
    drawPageButtons({&sliceTableBack(), 1}, kPageStyle);
    for (;;) {
        const int key = waitForPageButton("slice-table", sliceTableKeys(), kPageStyle);
        if (key == 'B') return;
        const std::size_t perPage = kSliceRowsPerPage;
        const std::size_t last = rows.empty() ? 0 : (rows.size() - 1) / perPage * perPage;
        std::size_t moved = first;
        if (key == kUpKey || key == '8')
            moved = first >= perPage ? first - perPage : 0;
        else
            moved = std::min(first + perPage, last);
        if (moved != first) drawSliceRows(rows, sum, first = moved);
    }
}

void setWorksheetWriter(WorksheetWriter writer) { worksheetWriter = writer; }

void drawSlicesPicture(const SliceChoice& choice) { drawPage(choice, false); }

void slicesPage() {
    SliceChoice choice;
    std::vector<int> added;  // the table's rows [Space] added
    drawPage(choice, true, added);
    for (;;) {
        const int key = waitForPageButton("slices", pageButtons(), kPageStyle);
        if (key == 'B') return;
        if (key == 'W') {
            const std::string written = worksheetWriter ? worksheetWriter(choice) : std::string();
            drawPage(choice, true);
            if (!written.empty()) showPageRow(2, written, 6);
            continue;
        }
        if (key == 'E' || key == 'D') {
            const SolidMeasure m = measureSolid(state::profile);
            const SliceSum sum = sliceSum(m, choice.method, choice.sample, choice.n);
            std::string written;
            if (key == 'E') {
                written = exportSlicesDialog(m, sum);
            } else {
                printSettingsDialog([&] { return printPlanLines(sum, planPrint(m, sum, state::printSettings)); });
            }
            drawPage(choice, true, added);
            if (!written.empty()) showPageRow(2, written, 6);
            continue;
        }
        if (key == 'T') {
            sliceTablePage(choice);
            drawPage(choice, true, added);
            continue;
        }
        const SliceChoice next = applied(choice, key);
        if (key == ' ') {
            // The table keeps a row for this N and the doubled one: 7, 14, 28, ...
            added.push_back(choice.n);
            added.push_back(next.n);
        } else if (next.method == choice.method && next.sample == choice.sample && next.n == choice.n) {
            continue;
        }
        choice = next;
        drawPage(choice, true, added);
    }
}

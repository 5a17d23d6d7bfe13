#include "measure/cutaway_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "measure/exact_volume.h"
#include "measure/export_dialog.h"
#include "measure/page_scale.h"
#include "measure/text_cells.h"
#include "platform/services/platform.h"
#include "platform/text/cp932.h"
#include "screen/keys.h"
#include "screen/layout.h"
#include "screen/page.h"
#include "shading/shading.h"
#include "solid/cutaway.h"
#include "solid/geometry.h"
#include "state/globals.h"
#include "texts/texts.h"
#include "view/view.h"

namespace {

// Colours under the shading palette: the cut faces yellow with a black edge,
// which sets them off from the shades beside them; the title cyan as on the
// measurement page.
constexpr int kFaceColour = 6;
constexpr int kFaceEdgeColour = 0;
constexpr int kTitleColour = 5;

// The shrinkage counted in steps of half a percent.
constexpr int kLowestShrinkageStep = static_cast<int>(kMinShrinkage * 200 + 0.5);
constexpr int kHighestShrinkageStep = static_cast<int>(kMaxShrinkage * 200 + 0.5);
constexpr int kStartShrinkageStep = static_cast<int>(kStartShrinkage * 200 + 0.5);
double shrinkageOf(int step) { return step / 200.0; }

// The page's buttons under the shading palette: filled in colour 3, which
// shows as magenta as on the shaded display. Drawing and hit-test both read
// this table.
constexpr PageStyle kCutawayStyle{3, false, false};

std::span<const Button> pageButtons() {
    static const Button buttons[] = {
        returnButton(),
        {{144, 384, 295, 399}, 'E', 25, 19, TextId::CutawaySaveHalf, "[E]"_sj},
        {{408, 384, 487, 399}, kUpKey, 25, 52, TextId::CutawayRaise, "[↑]"_sj},
        {{496, 384, 575, 399}, kDownKey, 25, 63, TextId::CutawayLower, "[↓]"_sj},
    };
    return buttons;
}

// ---- the picture ----------------------------------------------------------------

struct FaceEdge {
    ScreenPoint a, b;
    bool onAxis;  // where the face meets its mirror image: no edge line there
};

// Both cut faces of every piece in the plane through the axis square to the
// view: the loop at the left (x = -r) and its mirror at the right.
std::vector<FaceEdge> faceEdges(const SolidMeasure& measure, const ShadingView& view) {
    const ScreenPlacement place(state::profile.axis);
    const auto moved = [&](ScreenPoint p) { return ScreenPoint{view.x(p.x), view.y(p.y)}; };
    std::vector<FaceEdge> edges;
    const std::vector<CutFace> faces = cutFaces(measure);
    std::vector<const std::vector<MeridianPoint>*> loops;
    for (const CutFace& face : faces) {
        loops.push_back(&face.loop);
        for (const std::vector<MeridianPoint>& hole : face.holes) loops.push_back(&hole);
    }
    for (const std::vector<MeridianPoint>* ring : loops) {
        const std::vector<MeridianPoint>& loop = *ring;
        for (float side : {-1.0f, 1.0f}) {
            for (std::size_t i = 0; i < loop.size(); ++i) {
                const MeridianPoint &p = loop[i], &q = loop[(i + 1) % loop.size()];
                edges.push_back({moved(place(viewProjection(
                                     pointInViewPlane(static_cast<float>(p.r), static_cast<float>(p.y), side)))),
                                 moved(place(viewProjection(
                                     pointInViewPlane(static_cast<float>(q.r), static_cast<float>(q.y), side)))),
                                 p.r == 0 && q.r == 0});
            }
        }
    }
    return edges;
}

// The room the picture may take: text rows 4 to 19.
constexpr Rect kRoom{0, 48, 639, 303};

// Fills the dots whose centres lie inside the edges by the even-odd rule, row
// by row: a hole inside a face, or a piece inside another, stays open.
// A crossing as the first dot at or right of it, within 0..limit; far-off
// figure data can put it anywhere.
int dotAtOrAfter(double x, int limit) {
    if (!(x > 0)) return 0;
    return x > limit ? limit : static_cast<int>(std::ceil(x));
}

// Fills the dots whose centres lie inside the edges by the even-odd rule, row
// by row: a hole inside a face, or a piece inside another, stays open. Faces
// that do not project to finite points keep their edge lines only.
void fillEvenOdd(const std::vector<FaceEdge>& edges, int colour) {
    for (const FaceEdge& e : edges)
        if (!std::isfinite(e.a.x) || !std::isfinite(e.a.y) || !std::isfinite(e.b.x) || !std::isfinite(e.b.y)) return;
    std::vector<double> crossings;  // double: no product of two far-off floats overflows
    for (int y = 0; y < kScreenHeight; ++y) {
        crossings.clear();
        for (const FaceEdge& e : edges) {
            if (y < std::min(e.a.y, e.b.y) || y >= std::max(e.a.y, e.b.y)) continue;
            const double ax = e.a.x, ay = e.a.y, bx = e.b.x, by = e.b.y;
            crossings.push_back(ax + (y - ay) * (bx - ax) / (by - ay));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const int from = dotAtOrAfter(crossings[k], kScreenWidth);
            const int to = dotAtOrAfter(crossings[k + 1], kScreenWidth) - 1;
            if (from <= to) fillBox(from, y, to, y, colour);
        }
    }
}

// ---- the numbers -----------------------------------------------------------------

constexpr int kWidths[] = {4, 10, 12, 14, 10, 12};
constexpr int kFirstPieceRow = 22;
constexpr int kHeaderRow = 20;  // and the units under it
// The scale and the notes beside and under the title; the shrinkage between
// the buttons.
constexpr TextItem kScaleRatioText{1, 42, 7, TextId::CutawayScaleRatio};
constexpr TextItem kNotes[] = {
    {2, 1, 7, TextId::CutawayCapacityNote},
    {3, 1, 7, TextId::CutawayFiringNote},
};
constexpr TextItem kShrinkageText{25, 39, 7, TextId::CutawayShrinkage};
constexpr int kPieceRows = 3;  // rows 22..24

// Cells padded to the widths of the columns from `first` on.
std::string columns(const std::vector<std::string>& cells, std::size_t first = 0) {
    return padCells(cells, kWidths, first);
}

// mm, mm^3 as cm, cm^3 with two decimals; huge values in exponent form so
// that the column keeps its width.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(v) < 1e7 ? "%.2f" : "%.3e", v);
    return text;
}

std::string noCapacityText(NoCapacity why) {
    switch (why) {
        case NoCapacity::TopOnAxis: return text(TextId::NoCapacityTopOnAxis);
        case NoCapacity::Covered: return text(TextId::NoCapacityCovered);
        default: return text(TextId::NoCapacityNoLowEnd);
    }
}

// Dots per length unit: 10 (cm), or a formula figure's own scale.
double pageUnit(const SolidMeasure& measure) {
    const auto exact = exactVolume(measure, state::figureFormula);
    return exact && exact->formula ? exact->dotsPerUnit : 10;
}

std::vector<std::string> pieceRows(const SolidMeasure& measure, double s) {
    std::vector<std::string> rows;
    const double unit = pageUnit(measure), cube = unit * unit * unit;
    int n = 0;
    for (const SolidPiece& p : measure.pieces) {
        const std::string first = std::to_string(++n);
        if (p.crossesAxis) {
            rows.push_back(columns({first}) + text(TextId::MeasureCrossesAxis));
            continue;
        }
        std::string row = columns({first, number(p.volume / cube), number(firedLength(p.height, s) / unit),
                                   number(firedLength(2 * p.greatestRadius, s) / unit)});
        // A piece crossing itself is marked right after its volume, in the
        // next column's first blank, as on [I].
        if (p.selfCrossing) row[kWidths[0] + kWidths[1]] = '*';
        if (const VesselCapacity c = uprightCapacity(p, state::profile.axis); c.holds)
            row += columns({number(c.capacity / cube), number(firedCapacity(c.capacity, s) / cube)}, 4);
        else
            row += "  " + noCapacityText(c.why);
        rows.push_back(row);
    }
    if (rows.empty()) rows.push_back(text(TextId::MeasureNoPiece));
    return rows;
}

bool anySelfCrossing(const SolidMeasure& measure) {
    return std::any_of(measure.pieces.begin(), measure.pieces.end(),
                       [](const SolidPiece& p) { return p.selfCrossing; });
}

// The rows that change with the shrinkage: the pieces and the shrinkage itself.
void drawNumbers(const SolidMeasure& measure, int shrinkageStep) {
    const std::vector<std::string> rows = pieceRows(measure, shrinkageOf(shrinkageStep));
    // The legend of the self-crossing mark takes the last row when in use.
    const bool legend = anySelfCrossing(measure);
    const int room = kPieceRows - (legend ? 1 : 0);
    const int shown = static_cast<int>(rows.size()) <= room ? static_cast<int>(rows.size()) : room - 1;
    for (int i = 0; i < kPieceRows; ++i) printAt(kFirstPieceRow + i, 1, 7, std::string(kTextColumns, ' '));
    for (int i = 0; i < shown; ++i) printAt(kFirstPieceRow + i, 1, 7, rows[i]);
    if (shown < static_cast<int>(rows.size()))
        printAt(kFirstPieceRow + shown, 1, 6,
                fillText(TextId::CutawayMorePieces, {std::to_string(rows.size() - shown)}));
    // A fold is said before a piece crossing itself.
    const bool folded =
        std::any_of(measure.pieces.begin(), measure.pieces.end(), [](const SolidPiece& p) { return p.folded; });
    if (legend)
        printAt(kFirstPieceRow + kPieceRows - 1, 1, 6,
                "      * " + text(folded ? TextId::SolidFolded : TextId::SolidSelfCrossing));
    char percent[16];
    std::snprintf(percent, sizeof percent, "%5.1f%%", shrinkageOf(shrinkageStep) * 100);
    printAt(kShrinkageText.row, kShrinkageText.column, kShrinkageText.colour, fillText(kShrinkageText.id, {percent}));
}

void drawPage(const SolidMeasure& measure, int shrinkageStep) {
    clearScreen();
    drawCutawayPicture();

    drawTitleBar(TextId::CutawayTitle, kTitleColour);
    for (const TextItem& item : kNotes) printItem(item);
    printAt(kScaleRatioText.row, kScaleRatioText.column, kScaleRatioText.colour,
            fillText(kScaleRatioText.id, {cutawayFit(measure).ratio}));

    printAt(kHeaderRow, 1, 7,
            columns({text(TextId::CutawayNumber), text(TextId::CutawayVolume), text(TextId::CutawayFiredHeight),
                     text(TextId::CutawayFiredDiameter), text(TextId::CutawayCapacity),
                     text(TextId::CutawayFiredCapacity)}));
    const auto exact = exactVolume(measure, state::figureFormula);
    const bool formula = exact && exact->formula;
    const std::string& volume = text(formula ? TextId::UnitVolumeFormula : TextId::UnitVolume);
    const std::string length = formula ? text(TextId::UnitLengthFormula) : "cm";
    printAt(kHeaderRow + 1, 1, 6, columns({"", volume, length, length, volume, volume}));
    drawNumbers(measure, shrinkageStep);

    drawPageButtons(pageButtons(), kCutawayStyle);
}

}  // namespace

CutawayFit cutawayFit(const SolidMeasure& measure) {
    // The box of the back half: every meridian point turned through the
    // back and mirrored, placed where the axis lies.
    const ScreenPlacement place(state::profile.axis);
    float left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const SolidPiece& piece : measure.pieces) {
        if (piece.crossesAxis) continue;
        for (const MeridianPoint& q : piece.points) {
            for (int a = 0; a <= 180; a += 15) {
                const float theta = static_cast<float>(a) * 3.14159265f / 180;
                const ScreenPoint p = viewProjection(
                    turnedPoint(static_cast<float>(q.r), static_cast<float>(q.y), std::cos(theta), std::sin(theta)));
                for (const ScreenPoint s : {place(p), place({2 * kAxisScreenX - p.x, p.y})}) {
                    left = std::min(left, s.x);
                    right = std::max(right, s.x);
                    top = std::min(top, s.y);
                    bottom = std::max(bottom, s.y);
                }
            }
        }
    }
    CutawayFit fit{{}, scaleText({})};
    if (!(left <= right) || !std::isfinite(right - left) || !std::isfinite(bottom - top)) return fit;
    const float roomW = static_cast<float>(kRoom.right - kRoom.left - 8);
    const float roomH = static_cast<float>(kRoom.bottom - kRoom.top - 8);
    const PageScale chosen =
        largestScaleUpTo(std::min(roomW / std::max(right - left, 1e-3f), roomH / std::max(bottom - top, 1e-3f)));
    fit.view = {true,
                chosen.factor(),
                (left + right) / 2,
                (top + bottom) / 2,
                (kRoom.left + kRoom.right + 1) / 2.0f,
                (kRoom.top + kRoom.bottom + 1) / 2.0f};
    fit.ratio = scaleText(chosen);
    return fit;
}

void drawCutawayPicture() {
    setShadingPalette();
    const SolidMeasure measure = measureSolid(state::profile);
    const CutawayFit fit = cutawayFit(measure);
    if (state::pointIndex() >= 2) {
        ShadingScene scene = prepareShading();
        scene.view = fit.view;
        // The sweep's angles up to the plane through the axis square to the
        // view: the back half of the turn and its mirror.
        paintShadedSweep(scene, 90, 180 - scene.stepAngle);
    }
    // The removed half faced the viewer, so the faces lie in front of all
    // that is left and cover it without any sorting.
    const std::vector<FaceEdge> edges = faceEdges(measure, fit.view);
    fillEvenOdd(edges, kFaceColour);
    for (const FaceEdge& e : edges)
        if (!e.onAxis) drawLine(e.a.x, e.a.y, e.b.x, e.b.y, kFaceEdgeColour);
}

void cutawayPage() {
    const SolidMeasure measure = measureSolid(state::profile);
    int shrinkage = kStartShrinkageStep;
    drawPage(measure, shrinkage);
    for (;;) {
        const int key = waitForPageButton("cutaway", pageButtons(), kCutawayStyle);
        if (key == returnButton().key) break;
        if (key == kUpKey && shrinkage < kHighestShrinkageStep) drawNumbers(measure, ++shrinkage);
        if (key == kDownKey && shrinkage > kLowestShrinkageStep) drawNumbers(measure, --shrinkage);
        if (key == 'E') {
            // The name question and any refusal are drawn over the page.
            const std::string written = exportHalfSolidDialog();
            drawPage(measure, shrinkage);
            if (!written.empty()) showPageRow(4, written, 6);
        }
    }
    resetPalette();
}

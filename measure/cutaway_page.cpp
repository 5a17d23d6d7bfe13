#include "measure/cutaway_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "measure/export_dialog.h"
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
std::vector<FaceEdge> faceEdges(const SolidMeasure& measure) {
    std::vector<FaceEdge> edges;
    for (const CutFace& face : cutFaces(measure)) {
        const std::vector<MeridianPoint>& loop = face.loop;
        for (float side : {-1.0f, 1.0f}) {
            for (std::size_t i = 0; i < loop.size(); ++i) {
                const MeridianPoint &p = loop[i], &q = loop[(i + 1) % loop.size()];
                edges.push_back({viewProjection(pointInViewPlane(static_cast<float>(p.r), static_cast<float>(p.y), side)),
                                 viewProjection(pointInViewPlane(static_cast<float>(q.r), static_cast<float>(q.y), side)),
                                 p.r == 0 && q.r == 0});
            }
        }
    }
    return edges;
}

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

std::vector<std::string> pieceRows(const SolidMeasure& measure, double s) {
    std::vector<std::string> rows;
    int n = 0;
    for (const SolidPiece& p : measure.pieces) {
        const std::string first = std::to_string(++n);
        if (p.crossesAxis) {
            rows.push_back(columns({first}) + "    軸の反対側に点があります"_sj);
            continue;
        }
        std::string row = columns({first, number(p.volume / 1000), number(firedLength(p.height, s) / 10),
                                   number(firedLength(2 * p.greatestRadius, s) / 10)});
        if (const VesselCapacity c = vesselCapacity(p); c.holds)
            row += columns({number(c.capacity / 1000), number(firedCapacity(c.capacity, s) / 1000)}, 4);
        else
            row += "  容量なし：軸上にふちより低い端がない"_sj;
        rows.push_back(row);
    }
    if (rows.empty()) rows.push_back("    立体になる線分がありません"_sj);
    return rows;
}

// The rows that change with the shrinkage: the pieces and the shrinkage itself.
void drawNumbers(const SolidMeasure& measure, int shrinkageStep) {
    const std::vector<std::string> rows = pieceRows(measure, shrinkageOf(shrinkageStep));
    const int shown = static_cast<int>(rows.size()) <= kPieceRows ? static_cast<int>(rows.size()) : kPieceRows - 1;
    for (int i = 0; i < kPieceRows; ++i) printAt(kFirstPieceRow + i, 1, 7, std::string(80, ' '));
    for (int i = 0; i < shown; ++i) printAt(kFirstPieceRow + i, 1, 7, rows[i]);
    if (shown < static_cast<int>(rows.size()))
        printAt(kFirstPieceRow + shown, 1, 6,
                "      ほか "_sj + std::to_string(rows.size() - shown) + " 個の部分があります"_sj);
    char percent[16];
    std::snprintf(percent, sizeof percent, "%5.1f%%", shrinkageOf(shrinkageStep) * 100);
    printAt(25, 39, 7, "収縮率"_sj + percent);
}

void drawPage(const SolidMeasure& measure, int shrinkageStep) {
    clearScreen();
    drawCutawayPicture();

    fillBox(0, 0, 318, 16, kTitleColour);
    printAt(1, 1, 0, " 立体の断面（手前の半分を取り除いた図）"_sj);
    printAt(1, 42, 7, "1ドット＝1mm（方眼 10ドット＝1cm）"_sj);
    printAt(2, 1, 7, "容量：いちばん高い点（ふち）の高さまで入る水の量（1立方cm＝1mL）"_sj);
    printAt(3, 1, 7, "焼成後：長さは（1－収縮率）倍、容量は（1－収縮率）の3乗倍"_sj);

    printAt(20, 1, 7, columns({"番号"_sj, "体積"_sj, "焼成後高さ"_sj, "焼成後最大径"_sj, "容量"_sj, "焼成後容量"_sj}));
    printAt(21, 1, 6, columns({"", "立方cm"_sj, "cm", "cm", "立方cm"_sj, "立方cm"_sj}));
    drawNumbers(measure, shrinkageStep);

    drawPageButtons(pageButtons(), kCutawayStyle);
}

}  // namespace

void drawCutawayPicture() {
    setShadingPalette();
    if (state::pointIndex() >= 2) {
        const ShadingScene scene = prepareShading();
        // The sweep's angles up to the plane through the axis square to the
        // view: the back half of the turn and its mirror.
        paintShadedSweep(scene, 90, 180 - scene.stepAngle);
    }
    // The removed half faced the viewer, so the faces lie in front of all
    // that is left and cover it without any sorting.
    const std::vector<FaceEdge> edges = faceEdges(measureSolid(state::profile));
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
            exportHalfSolidDialog();
            drawPage(measure, shrinkage);
        }
    }
    resetPalette();
}

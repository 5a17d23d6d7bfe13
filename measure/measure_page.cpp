#include "measure/measure_page.h"

#include <cmath>
#include <cstdio>

#include "platform/services/platform.h"
#include "screen/page.h"
#include "state/globals.h"

namespace {

// Column widths of the table, in columns (= CP932 bytes).
constexpr int kWidths[] = {5, 5, 9, 9, 11, 11, 11, 14};
constexpr int kPieceRows = 13;  // text rows 7..19
constexpr int kTableRight = 607;

std::string padLeft(const std::string& s, int width) {
    return s.size() >= static_cast<std::size_t>(width) ? s : std::string(width - s.size(), ' ') + s;
}

std::string columns(const std::vector<std::string>& cells) {
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) row += padLeft(cells[i], kWidths[i]);
    return row;
}

// mm, mm^2 or mm^3 scaled to cm, two decimals; huge values from figure files
// in exponent form so that the column keeps its width.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(v) < 1e7 ? "%.2f" : "%.3e", v);
    return text;
}

std::vector<std::string> numberCells(const std::string& first, const std::string& points, double height,
                                     double radius, double lateral, double discs, double volume, int steps) {
    return {first, points, number(height / 10), number(radius / 10), number(lateral / 100),
            number(discs / 100), number(volume / 1000), number(facetedVolume(volume, steps) / 1000)};
}

std::string angleText(float degrees) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", degrees);
    return text;
}

void drawTable(const MeasureTable& table) {
    fillBox(0, 63, kTableRight, 320, 5);
    drawBox(0, 63, kTableRight, 320, 6);
    drawLine(0, 95, kTableRight, 95, 6);
    drawLine(0, 303, kTableRight, 303, 6);
    setTextColor(7);
    moveTextCursor(5, 1);
    printText(table.header);
    setTextColor(6);
    moveTextCursor(6, 1);
    printText(table.units);
    setTextColor(7);
    const int shown = static_cast<int>(table.pieces.size()) <= kPieceRows ? static_cast<int>(table.pieces.size())
                                                                           : kPieceRows - 1;
    for (int i = 0; i < shown; ++i) {
        moveTextCursor(7 + i, 1);
        printText(table.pieces[i]);
    }
    if (shown < static_cast<int>(table.pieces.size())) {
        setTextColor(6);
        moveTextCursor(7 + shown, 1);
        printText("      ほか "_sj + std::to_string(table.pieces.size() - shown) + " 個の部分があります"_sj);
    }
    setTextColor(7);
    moveTextCursor(20, 1);
    printText(table.total);
}

}  // namespace

MeasureTable measureTable(const SolidMeasure& measure, float stepAngle) {
    const int steps = stepsForAngle(stepAngle);
    MeasureTable table;
    table.header = columns({"番号"_sj, "点数"_sj, "高さ"_sj, "最大半径"_sj, "側面積"_sj, "円板面積"_sj, "体積"_sj,
                            "多面体の体積"_sj});
    table.units = columns({"", "", "cm", "cm", "平方cm"_sj, "平方cm"_sj, "立方cm"_sj, "立方cm"_sj});
    int number = 0;
    for (const SolidPiece& p : measure.pieces) {
        const std::string first = std::to_string(++number), points = std::to_string(p.vertexCount());
        if (p.crossesAxis) {
            table.pieces.push_back(columns({first, points}) + "    軸の反対側に点があります"_sj);
        } else {
            table.pieces.push_back(columns(numberCells(first, points, p.height, p.greatestRadius, p.lateralArea,
                                                       p.discArea, p.volume, steps)));
        }
    }
    table.total = columns(numberCells("合計"_sj, "", measure.height, measure.greatestRadius, measure.lateralArea,
                                      measure.discArea, measure.volume, steps));
    if (measure.pieces.empty()) table.pieces.push_back("    立体になる線分がありません"_sj);
    table.notes = {
        "求め方：線分ごとに、軸の周りに回ってできる円すい台の側面積と体積を足しています。"_sj,
        "軸から離れた端は平らな円板でふたをし、閉じた図形はそのまま中身を求めます。"_sj,
        "多面体の体積：回転の刻み "_sj + angleText(stepAngle) + "°（1周 "_sj + std::to_string(steps) +
            " 段）の平らな面で囲んだ立体の体積"_sj,
    };
    if (measure.anyCrossesAxis)
        table.notes.push_back("軸の反対側に点がある部分は立体にならないので、合計に含みません。"_sj);
    return table;
}

void measurementPage() {
    const float stepAngle = stepAngleTable[state::rotationStepIndex];
    const MeasureTable table = measureTable(measureSolid(state::profile), stepAngle);

    clearScreen();
    fillBox(0, 0, 318, 16, 3);
    setTextColor(0);
    moveTextCursor(1, 1);
    printText(" 立体の大きさ"_sj);
    setTextColor(7);
    moveTextCursor(3, 1);
    printText(" 1ドット＝1mm（方眼 10ドット＝1cm）"_sj);
    drawTable(table);
    for (std::size_t i = 0; i < table.notes.size(); ++i) {
        setTextColor(i == 3 ? 6 : 7);
        moveTextCursor(21 + static_cast<int>(i), 1);
        printText(table.notes[i]);
    }

    showReturnButtonAndWait(kPageStyle);
}

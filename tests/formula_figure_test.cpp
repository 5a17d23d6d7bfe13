// Formula figures: textbook volumes, exact and as kπ, the sampled profile,
// and the slices converging on it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "formula/figure.h"
#include "measure/slices_page.h"
#include "platform/text/cp932.h"
#include "solid/geometry.h"
#include "solid/slices.h"
#include "tests/harness.h"
#include "tests/scratch.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

FormulaFigure figure(FormulaKind kind, const char* upper, const char* lower, const char* from, const char* to,
                     const char* axis) {
    return {kind, sjis(upper), sjis(lower), sjis(from), sjis(to), sjis(axis), ""};
}

struct Textbook {
    const char* name;
    FormulaFigure figure;
    double volume;           // written out from the textbook's answer
    const char* piMultiple;  // "" where the answer is no rational multiple of pi
};

const Textbook kTextbook[] = {
    {"x^2 on [0, 2] about the x-axis", figure(FormulaKind::Curve, "x^2", "", "0", "2", "x"), 32 * kPi / 5, "32/5"},
    {"sqrt x on [0, 4]", figure(FormulaKind::Curve, "√x", "", "0", "4", "x軸"), 8 * kPi, "8"},
    {"sin x on [0, pi]", figure(FormulaKind::Curve, "sin x", "", "0", "π", "x"), kPi* kPi / 2, ""},
    {"between x and x^2 about the x-axis", figure(FormulaKind::Between, "x", "x^2", "0", "1", "x"), 2 * kPi / 15,
     "2/15"},
    {"between x and x^2 about y = 2", figure(FormulaKind::Between, "x", "x^2", "0", "1", "y=2"), 8 * kPi / 15, "8/15"},
    {"x = y^2 about the y-axis on [0, 1]", figure(FormulaKind::OfY, "y^2", "", "0", "1", "y"), kPi / 5, "1/5"},
    {"half circle", figure(FormulaKind::Curve, "√(1-x^2)", "", "-1", "1", "x"), 4 * kPi / 3, "4/3"},
    // Shells: the region under y = x^2 on [0, 2] about the y-axis, 2π∫x·x^2 dx = 8π.
    {"x^2 on [0, 2] about the y-axis", figure(FormulaKind::Curve, "x^2", "", "0", "2", "y"), 8 * kPi, "8"},
};

TEST(FormulaFigure, TextbookVolumesExactly) {
    for (const Textbook& c : kTextbook) {
        const FormulaCheck check = checkFormula(c.figure);
        ASSERT_TRUE(check.solid) << c.name << ": " << utf8(check.error);
        const FormulaVolume v = formulaVolume(*check.solid);
        EXPECT_TRUE(v.converged) << c.name;
        EXPECT_NEAR(v.value, c.volume, 1e-12 * c.volume) << c.name;
        EXPECT_EQ(v.piMultiple ? v.piMultiple->text() : "", c.piMultiple) << c.name;
    }
}

TEST(FormulaFigure, ProfileIsTheRegionAndItsSlicesConverge) {
    for (const Textbook& c : kTextbook) {
        const FormulaSolid s = *checkFormula(c.figure).solid;
        const Profile p = formulaProfile(s);
        ASSERT_LE(p.pointCount, kMaxPoints) << c.name;
        const SolidMeasure m = measureSolid(p);
        ASSERT_EQ(m.pieces.size(), 1u) << c.name;
        const double cube = s.scale * s.scale * s.scale;
        // The polygon's volume: the formula's to a few parts in a million.
        EXPECT_NEAR(m.volume / cube, c.volume, 5e-5 * c.volume) << c.name;
        // Midpoint discs and shells converge on the volume: the error falls
        // about fourfold as N doubles (discs), at least as N^-1.5 for shells
        // (whose heights end like a root where the region's edge meets a
        // shell upright), down to the polygon's own few parts in a million.
        for (SliceMethod method : {SliceMethod::Discs, SliceMethod::Shells}) {
            std::vector<double> errors;
            for (int n : {8, 16, 32, 64})
                errors.push_back(std::fabs(sliceSum(m, method, SamplePoint::Mid, n).volume / cube - c.volume) /
                                 c.volume);
            for (std::size_t i = 1; i < errors.size(); ++i) {
                if (errors[i] < 1e-4) continue;
                EXPECT_GT(errors[i - 1] / errors[i], method == SliceMethod::Discs ? 3.5 : 2.6)
                    << c.name << " method " << static_cast<int>(method) << " step " << i;
            }
            EXPECT_LT(errors.back(), 2e-3) << c.name;
        }
    }
}

// The figure lies on the sheet as the textbook draws it, about the
// formula's own axis, the solid across it within the sheet.
TEST(FormulaFigure, LiesOnTheSheetAboutItsAxis) {
    struct Case {
        FormulaFigure figure;
        bool horizontal;
        double k;  // the axis y = k or x = k
    };
    const Case cases[] = {
        {figure(FormulaKind::Curve, "x^2", "", "0", "2", "x"), true, 0},
        {figure(FormulaKind::Between, "x", "x^2", "0", "1", "y=2"), true, 2},
        {figure(FormulaKind::OfY, "y^2", "", "0", "1", "y"), false, 0},
        {figure(FormulaKind::Curve, "x^2", "", "0", "2", "y"), false, 0},
        {figure(FormulaKind::Curve, "x", "", "0", "1", "x=-1"), false, -1},
        {figure(FormulaKind::OfY, "y", "", "0", "1", "y=3"), true, 3},
    };
    for (const Case& c : cases) {
        const FormulaSolid s = *checkFormula(c.figure).solid;
        const Profile p = formulaProfile(s);
        const std::string name = utf8(c.figure.upper + " " + c.figure.axis);
        const Axis expected = c.horizontal ? horizontalAxis(static_cast<float>(s.originY + c.k * s.scale))
                                           : verticalAxis(static_cast<float>(s.originX - c.k * s.scale));
        EXPECT_TRUE(sameAxis(p.axis, expected)) << name;
        const AxisFrame frame(p.axis);
        for (int i = 1; i <= pointIndex(p); ++i) {
            // The solid, the region and its mirror image across the axis, on the sheet.
            const AxisPoint a = frame.toFrame(p.vertexX[i], p.vertexY[i]);
            for (double r : {a.r, -a.r}) {
                double x = 0, y = 0;
                frame.toSheet(r, a.z, x, y);
                EXPECT_TRUE(x >= 0 && x <= 300 && y >= -120 && y <= 120) << name << " vertex " << i;
            }
        }
    }
}

// One curve that crosses its axis lies on both sides of it: it is cut
// where it crosses, one piece a side, and their solids add up.
TEST(FormulaFigure, ACurveAcrossItsAxisIsCutThere) {
    const FormulaSolid s = *checkFormula(figure(FormulaKind::Curve, "sin x", "", "0", "2π", "x")).solid;
    const Profile p = formulaProfile(s);
    ASSERT_EQ(s.crossings.size(), 1u);
    EXPECT_NEAR(s.crossings[0], kPi, 1e-9);
    const SolidMeasure m = measureSolid(p);
    ASSERT_EQ(m.pieces.size(), 2u);
    for (const SolidPiece& piece : m.pieces) EXPECT_FALSE(piece.crossesAxis);
    const double cube = s.scale * s.scale * s.scale;
    EXPECT_NEAR(m.volume / cube, kPi * kPi, 5e-5 * kPi * kPi);
    EXPECT_NEAR(formulaVolume(s).value, kPi * kPi, 1e-12 * kPi * kPi);
    // Far too many crossings for the vertices: refused, naming where.
    EXPECT_NE(utf8(checkFormula(figure(FormulaKind::Curve, "sin 40x", "", "0", "3", "x")).error).find("回転軸の両側"),
              std::string::npos);
}

TEST(FormulaFigure, EndsAreExactAndTheBendGetsTheVertices) {
    const FormulaSolid s = *checkFormula(figure(FormulaKind::Curve, "x^2", "", "0", "2", "x")).solid;
    const Profile p = formulaProfile(s);
    const int n = pointIndex(p);
    // (0, 0) and (2, 4) at the ends, x to the right (the sheet's x runs
    // leftwards) and y up, on the axis y = 0.
    EXPECT_EQ(p.vertexX[1], static_cast<float>(s.originX));
    EXPECT_EQ(p.vertexY[1], static_cast<float>(s.originY));
    EXPECT_EQ(p.vertexX[1] - p.vertexX[n], static_cast<float>(2 * s.scale));
    EXPECT_EQ(p.vertexY[n] - p.vertexY[1], static_cast<float>(4 * s.scale));
    EXPECT_TRUE(sameAxis(p.axis, horizontalAxis(static_cast<float>(s.originY))));
    // A straight line needs only its ends.
    const Profile line = formulaProfile(*checkFormula(figure(FormulaKind::Curve, "x+1", "", "0", "2", "x")).solid);
    EXPECT_EQ(line.pointCount, 2);
    // A curve that bends sharply somewhere gets its vertices there.
    const FormulaSolid peak = *checkFormula(figure(FormulaKind::Curve, "1/(1+100x^2)", "", "-1", "1", "x")).solid;
    const Profile q = formulaProfile(peak);
    int nearPeak = 0;
    for (int i = 1; i <= pointIndex(q); ++i) nearPeak += std::fabs((peak.originX - q.vertexX[i]) / peak.scale) < 0.25;
    EXPECT_GT(nearPeak, pointIndex(q) / 2);
    // Two curves: a closed piece.
    const Profile washer = formulaProfile(*checkFormula(figure(FormulaKind::Between, "x", "x^2", "0", "1", "x")).solid);
    const int w = pointIndex(washer);
    EXPECT_EQ(washer.vertexX[w], washer.vertexX[1]);
    EXPECT_EQ(washer.vertexY[w], washer.vertexY[1]);
}

TEST(FormulaFigure, RefusesWhatHasNoSolid) {
    struct Case {
        FormulaFigure figure;
        const char* message;
    };
    const Case cases[] = {
        {figure(FormulaKind::Curve, "√x", "", "-1", "4", "x"), "x＝-1 で √ の中が負になります"},
        {figure(FormulaKind::Curve, "log x", "", "0", "1", "x"), "x＝0 で log の中が 0 以下になります"},
        {figure(FormulaKind::Curve, "1/(x-1)", "", "0", "2", "x"), "x＝1 で 0 で割ることになります"},
        {figure(FormulaKind::Curve, "tan x", "", "0", "2", "x"),
         "x＝1.5708 の近くで値が大きく変わりすぎて、体積が求まりません"},
        {figure(FormulaKind::Curve, "x^2", "", "2", "0", "x"), "区間の下端は上端より小さくしてください"},
        {figure(FormulaKind::Curve, "x^2", "", "0", "2", "x=1"), "回転軸 x＝1 が区間の中にあります"},
        {figure(FormulaKind::Curve, "x^2", "", "0", "2", "z"), "回転軸は x軸、y軸、y＝数、x＝数 のどれかです"},
        {figure(FormulaKind::Curve, "x^2+", "", "0", "2", "x"), "5文字目：ここに数か式が要ります"},
        {figure(FormulaKind::Between, "x", "x^2", "0", "2", "x"),
         "x＝1 の近くで二つの曲線が交わっています。交点で区間を分けてください"},
        {figure(FormulaKind::Between, "x+1", "x-1", "0", "2", "y=0.5"), "x＝1.5 の近くで領域が回転軸の両側にあります"},
        {figure(FormulaKind::Between, "x", "(", "0", "1", "x"), "下の式：2文字目：ここに数か式が要ります"},
        {figure(FormulaKind::Curve, "x", "", "0", "x", "x"),
         "上端：1文字目：「x」は使えません（ここには数を書きます）"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8(checkFormula(c.figure).error), c.message) << c.message;
}

TEST(FormulaFigure, FileLineReadsBack) {
    FormulaFigure f = figure(FormulaKind::Between, "x", "x^2", "0", "1", "y=2");
    f.scale = "40";
    const std::string text = "2\r\n0,0,1\r\n1,1,0\r\n" + formulaFileLine(f);
    ASSERT_TRUE(readFormulaLine(text));
    EXPECT_EQ(*readFormulaLine(text), f);
    EXPECT_FALSE(readFormulaLine("2\r\n0,0,1\r\n1,1,0\r\n"));
    EXPECT_FALSE(readFormulaLine("FORMULA|curve|x\r\n"));           // fields missing
    EXPECT_FALSE(readFormulaLine("xFORMULA|curve|x||0|1|x|\r\n"));  // not at a line's start
    // The sampled profile matches itself, and not once a vertex moved.
    const FormulaSolid s = *checkFormula(f).solid;
    Profile p = formulaProfile(s);
    EXPECT_TRUE(profileMatches(s, p));
    p.vertexX[3] += 1;
    EXPECT_FALSE(profileMatches(s, p));
    // Nor about another axis.
    Profile turned = formulaProfile(s);
    turned.axis.x = 10;
    EXPECT_FALSE(profileMatches(s, turned));
}

using FormulaCommand = Scratch;

// `rokuro formula` writes the figure with its formula; `measure` and
// `slices` give the exact value beside the polygon's.
TEST_F(FormulaCommand, WritesTheFigureAndMeasureGivesTheExactValue) {
    CommandOutcome o = command({"formula", "x^2", "--from", "0", "--to", "2", path("a.qzt")});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string file = read("a.qzt");
    EXPECT_LE(std::stoi(file), kMaxPoints);
    // The x-axis of the figure, 1 unit = 20 dots (the solid, 8 units across
    // the axis, fits the sheet's 240 dots), through the sheet's middle.
    EXPECT_NE(file.find("\r\nAXIS,0,0,-1,0\r\nFORMULA|"), std::string::npos);
    EXPECT_NE(file.find("\r\nFORMULA|curve|x^2||0|2|x|\r\n"), std::string::npos);
    for (const char* sub : {"measure", "slices"}) {
        o = command({sub, path("a.qzt"), "--json"});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("\"exactPi\": \"32/5\""), std::string::npos) << o.out;
        const std::size_t at = o.out.find("\"exactVolume\": ");
        ASSERT_NE(at, std::string::npos);
        EXPECT_NEAR(std::strtod(o.out.c_str() + at + 15, nullptr), 32 * kPi / 5, 1e-12 * 32 * kPi / 5);
    }
    // Washers about y = 2, x = y^2 about the y-axis, typed in full width.
    o = command({"formula", "x", "--lower", "x^2", "--from", "0", "--to", "1", "--axis", "y=2", path("b.qzt")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(command({"measure", path("b.qzt"), "--json"}).out.find("\"exactPi\": \"8/15\""), std::string::npos);
    o = command({"formula", "ｙ＾２", "--of-y", "--from", "０", "--to", "１", "--scale", "100", path("c.qzt")});
    ASSERT_EQ(o.status, 0) << o.err;
    o = command({"measure", path("c.qzt"), "--json"});
    EXPECT_NE(o.out.find("\"exactPi\": \"1/5\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"dotsPerUnit\": 100"), std::string::npos) << o.out;

    // A drawn cylinder on whole dots, radius 2 cm and height 30 cm: 120π.
    write("cyl.qzt", "4\r\n0,150,1\r\n20,150,1\r\n20,-150,1\r\n0,-150,0\r\n");
    o = command({"measure", path("cyl.qzt"), "--json"});
    EXPECT_NE(o.out.find("\"exactPi\": \"120\""), std::string::npos) << o.out;
    // Off whole dots: no multiple of pi.
    write("odd.qzt", "2\r\n10.5,0,1\r\n10.5,10,0\r\n");
    EXPECT_NE(command({"measure", path("odd.qzt"), "--json"}).out.find("\"exactPi\": null"), std::string::npos);

    // A formula line that no longer matches the vertices (edited by hand)
    // leaves a drawn figure.
    std::string edited = file;
    edited.replace(edited.find("\r\n") + 2, 1, "9");
    write("edited.qzt", edited);
    o = command({"measure", path("edited.qzt"), "--json"});
    EXPECT_EQ(o.out.find("\"formula\""), std::string::npos) << o.out;
}

TEST_F(FormulaCommand, RefusesWithTheMessage) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {{"formula", "sqrt(x", "--from", "0", "--to", "1", "d.qzt"},
         1,
         "rokuro: formula: 5文字目：閉じかっこがありません\n"},
        {{"formula", "√x", "--from", "-1", "--to", "1", "d.qzt"},
         1,
         "rokuro: formula: x＝-1 で √ の中が負になります\n"},
        {{"formula", "x", "--from", "0", "d.qzt"}, 2, nullptr},
        {{"formula", "x", "--from", "0", "--to", "1", "d.stl"}, 2, "rokuro: formula: d.stl must end in .qzt\n"},
        {{"formula", "x|y", "--from", "0", "--to", "1", "d.qzt"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.back() = path(args.back());
        const CommandOutcome o = command(args);
        EXPECT_EQ(o.status, c.status) << args[1];
        if (c.err && c.status == 1) {
            EXPECT_EQ(o.err, c.err);
        }
        EXPECT_TRUE(names().empty()) << args[1];
    }
}

// The slice table: its last running sum is V_N, for every textbook case, both
// methods and every sample point.
TEST(SliceTable, LastRunningSumIsTheSum) {
    for (const Textbook& c : kTextbook) {
        const FormulaFigure f = c.figure;
        const FormulaSolid s = *checkFormula(f).solid;
        const SolidMeasure m = measureSolid(formulaProfile(s));
        std::string line = formulaFileLine(f);
        line.resize(line.size() - 2);
        const SliceUnits u = sliceUnits(m, line);
        ASSERT_TRUE(u.formula) << c.name;
        const double cube = s.scale * s.scale * s.scale;
        for (SliceMethod method : {SliceMethod::Discs, SliceMethod::Shells})
            for (SamplePoint sample : {SamplePoint::Lower, SamplePoint::Mid, SamplePoint::Upper}) {
                const SliceSum sum = sliceSum(m, method, sample, 7);
                const std::vector<SliceTableRow> rows = sliceTable(sum, u);
                ASSERT_EQ(rows.size(), 7u) << c.name;
                EXPECT_NEAR(rows.back().runningSum, sum.volume / cube, 1e-12 * sum.volume / cube) << c.name;
            }
    }
    // x^2 on [0, 2], four midpoint discs: r_k = x_k^2 at x_k = 0.25, 0.75, ...
    const FormulaSolid s = *checkFormula(figure(FormulaKind::Curve, "x^2", "", "0", "2", "x")).solid;
    const SolidMeasure m = measureSolid(formulaProfile(s));
    const SliceUnits u = sliceUnits(m, "FORMULA|curve|x^2||0|2|x|");
    const std::vector<SliceTableRow> rows = sliceTable(sliceSum(m, SliceMethod::Discs, SamplePoint::Mid, 4), u);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_DOUBLE_EQ(rows[1].sample, 0.75);
    EXPECT_NEAR(rows[1].radii[0], 0.5625, 1e-6);
    EXPECT_EQ(utf8(sliceTermText(rows[3], SliceMethod::Discs, SamplePoint::Mid)), "π×3.0625^2×0.5");
    EXPECT_NEAR(rows[3].runningSum, kPi * (0.0625 * 0.0625 + 0.5625 * 0.5625 + 1.5625 * 1.5625 + 3.0625 * 3.0625) / 2,
                1e-5);
}

// The slices page's formula line of a formula figure about its own axis:
// in the formula's letter and units, with its limits.
TEST(SliceTable, TheFormulaLineIsInTheFormulasUnitsAboutItsAxis) {
    struct Case {
        FormulaFigure figure;
        SliceMethod method;
        const char* line;
    };
    const Case cases[] = {
        {figure(FormulaKind::Curve, "x^2", "", "0", "2", "x"), SliceMethod::Discs,
         "V = π∫_{0}^{2} r(x)^2 dx ≒ Σπ r_k^2 Δx"},
        {figure(FormulaKind::Between, "x", "x^2", "0", "1", "y=2"), SliceMethod::Discs,
         "V = π∫_{0}^{1} (R^2 － r^2) dx ≒ Σπ(R_k^2 － r_k^2) Δx"},
        {figure(FormulaKind::Curve, "x^2", "", "0", "2", "y"), SliceMethod::Shells,
         "V = 2π∫_{0}^{2} r H(r) dr ≒ Σ2π ρ_k H(ρ_k) Δr"},
        {figure(FormulaKind::OfY, "y^2", "", "0", "1", "y"), SliceMethod::Discs,
         "V = π∫_{0}^{1} r(y)^2 dy ≒ Σπ r_k^2 Δy"},
    };
    for (const Case& c : cases) {
        const Profile p = formulaProfile(*checkFormula(c.figure).solid);
        std::string line = formulaFileLine(c.figure);
        line.resize(line.size() - 2);
        const SlicesText t = slicesText(measureSolid(p), {c.method, SamplePoint::Mid, 4}, line, {}, p.axis);
        EXPECT_EQ(utf8(t.formula), c.line);
    }
}

// The slices page of a drawn cone (R = 6 cm, H = 10 cm): the shells at an end
// are the drawn tubes, and the formula line says so; [Space] keeps a row for
// each N it passes, so 7, 14, 28 are all in the table.
TEST(SliceTable, ThePageSaysWhatItSumsAndSpaceAddsRows) {
    // The cone's apex on the axis at the top, its base of radius 60 dots at the bottom.
    harness::RunOptions options;
    options.files["CONE.QZT"] = "3\r\n0,50,1\r\n60,-50,1\r\n0,-50,0\r\n";
    options.extraArgs = {"--figure", "CONE.QZT"};
    harness::RunResult run = harness::runHeadless(
        "key N\nkey M\nkey P\nkey P\ntext lower.txt\nkey T\ntext table.txt\nkey B\n"
        "key M\nkey P\nkey Up\nkey Up\nkey Up\nkey Space\nkey Space\ntext rows.txt\n",
        options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const auto lower = run.textFile("lower.txt");
    EXPECT_NE(lower[20].find("標本点：軸側の端  N＝4"), std::string::npos) << lower[20];
    EXPECT_EQ(harness::trimmed(lower[2]), " V = 2π∫_{0}^{6} r H(r) dr");
    EXPECT_EQ(harness::trimmed(lower[3]), "    ≒ Σπ(r_k^2 － r_{k-1}^2) H(ρ_k)");
    // 530.14 cm³: the tubes drawn, each as tall as the cone at its inner radius.
    EXPECT_NE(lower[21].find("V_N＝530.14立方cm"), std::string::npos) << lower[21];
    const auto table = run.textFile("table.txt");
    EXPECT_EQ(harness::trimmed(table[21]), " 累計の最後 ＝ V_N ＝ 530.144");
    // From N = 7 the rows 7, 14, 28 (with 1, 2, 4, 8, 16).
    const auto rows = run.textFile("rows.txt");
    std::vector<std::string> ns;
    for (int r = 11; r < 20; ++r) {
        const std::string n = harness::trimmed(rows[r].substr(41, 3));
        ns.push_back(n.substr(std::min(n.find_first_not_of(' '), n.size())));
    }
    EXPECT_EQ(ns, (std::vector<std::string>{"1", "2", "4", "7", "8", "14", "16", "28", ""}));
}

}  // namespace

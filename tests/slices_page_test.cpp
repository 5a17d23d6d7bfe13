// The approximation page [N] run from the drawing screen: its keys and
// buttons, what it draws, [E] and the way back.

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cmath>

#include "measure/slices_page.h"
#include "solid/geometry.h"
#include "solid/mesh.h"
#include "solid/print_set.h"
#include "solid/slices.h"
#include "tests/anim_session.h"
#include "tests/harness.h"

namespace {

using harness::trimmed;

// A cup on the axis and, cut from it, a band above; then a piece across the axis.
const std::vector<Vertex> kTwoPieces = {{0, -60, 1}, {40, -60, 1}, {40, -20, 0}, {30, 0, 1},
                                        {40, 50, 1}, {20, 100, 0}, {30, 110, 1}, {-30, 115, 0}};

// The script's lines after loading `figure` through the directory browser
// (cell 3 is the one file).
harness::RunResult withFigure(const std::vector<Vertex>& figure, const std::string& script) {
    harness::RunOptions options;
    options.files["fig.qzt"] = figureText(figure);
    return harness::runHeadless("key r\ntype 3\nkey Enter\nidle 1\n" + script, options);
}

}  // namespace

TEST(SlicesPage, OpensWithEachKeyAndLeavesTheDrawingAsItWas) {
    const struct Case {
        const char* open;
        const char* back;
    } cases[] = {
        {"key n", "key b"},
        {"key N", "key B"},
        {"key ﾐ", "key ｺ"},
        // Everything the page changes stays on it; a click on its return button.
        {"key n", "key Right\nkey m\nkey p\nkey Space\nkey Up\nclick 200 375\nclick 60 390"},
    };
    for (const Case& c : cases) {
        harness::RunResult run = harness::runPageAndBack(kDrawCylinder, c.open, c.back);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        const std::vector<std::string> page = run.textFile("page.txt");
        ASSERT_EQ(page.size(), 25u);
        EXPECT_EQ(trimmed(page[20]), " 円板法  標本点：中点  N＝4  Δy＝2.500cm") << c.open;
        EXPECT_EQ(page[24].find("描画画面に戻る[B]"), 0u) << c.open;
        EXPECT_EQ(run.globals("before.json"), run.globals("after.json")) << c.open;
        EXPECT_TRUE(harness::planeMatches(run.plane, run.planeFile("before"), "slices-back")) << c.open;
    }
}

TEST(SlicesPage, PappussLineEndsBeforeTheSliceTablesButton) {
    // The cylinder: r = 5 cm, h = 10 cm; its section, 50 cm^2, has its
    // centroid at 2.5 cm, and 2 pi 2.5 50 = 250 pi = 785.40 cm^3.
    const struct Case {
        const char* lang;
        std::string pappus, button;
    } cases[] = {
        {"ja", " パップス・ギュルダン：2π r_G S＝2π×2.50×50.00＝785.40立方cm", "内訳[T]"},
        {"en", " Pappus's centroid theorem: 2πr_G S = 2π×2.50×50.00 = 785.40 cm^3", "Sums[T]"},
    };
    for (const Case& c : cases) {
        harness::RunOptions options;
        options.extraArgs = {"--lang", c.lang};
        const harness::RunResult run =
            harness::runHeadless(std::string(kDrawCylinder) + "key n\ntext page.txt\nkey b\nidle 1\n", options);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        const std::vector<std::string> page = run.textFile("page.txt");
        ASSERT_EQ(page.size(), 25u);
        // The whole line, blanks, and the button ending the row.
        const std::string& row = page[22];
        EXPECT_EQ(row.substr(0, c.pappus.size()), c.pappus) << row;
        const std::string rest = row.substr(std::min(row.size(), c.pappus.size()));
        EXPECT_EQ(rest.find_first_not_of(' '), rest.find(c.button)) << row;
        EXPECT_EQ(rest.substr(rest.find_first_not_of(' ')), c.button) << row;
    }
}

TEST(SlicesPage, KeysAndTheirButtonsSetNTheMethodAndTheSamplePoint) {
    // Each input and the page's settings row after it. The cursor keys come
    // as two characters; the letters K, H, M and P as one.
    const struct Step {
        const char* input;
        const char* settings;
    } steps[] = {
        {"key Right", "円板法  標本点：中点  N＝8"},
        {"key K", "円板法  標本点：中点  N＝8"},
        {"key H", "円板法  標本点：中点  N＝8"},
        {"key Left", "円板法  標本点：中点  N＝4"},
        {"key Up", "円板法  標本点：中点  N＝5"},
        {"key Space", "円板法  標本点：中点  N＝10"},
        {"key Down", "円板法  標本点：中点  N＝9"},
        {"key P", "円板法  標本点：上端  N＝9"},
        {"key p", "円板法  標本点：内接（最小の半径）  N＝9"},
        {"key ｾ", "円板法  標本点：外接（最大の半径）  N＝9"},
        {"key M", "円筒殻法（バウムクーヘン積分）  標本点：中点  N＝9"},
        {"key P", "円筒殻法（バウムクーヘン積分）  標本点：外側の端  N＝9"},
        {"key P", "円筒殻法（バウムクーヘン積分）  標本点：軸側の端  N＝9"},
        {"key ﾓ", "円板法  標本点：下端  N＝9"},
        // The buttons: N/2, N x 2, N + 1, N - 1, method, sample, and the row.
        {"click 30 375", "円板法  標本点：下端  N＝4"},
        {"click 100 375", "円板法  標本点：下端  N＝8"},
        {"click 170 375", "円板法  標本点：下端  N＝9"},
        {"click 240 375", "円板法  標本点：下端  N＝8"},
        {"click 350 375", "円筒殻法（バウムクーヘン積分）  標本点：軸側の端  N＝8"},
        {"click 450 375", "円筒殻法（バウムクーヘン積分）  標本点：中点  N＝8"},
        {"click 200 390", "円筒殻法（バウムクーヘン積分）  標本点：中点  N＝16"},
        // Clicks beside the buttons, the right button and other keys do nothing.
        {"click 284 375\nrclick 100 375\nkey x\nkey Enter", "円筒殻法（バウムクーヘン積分）  標本点：中点  N＝16"},
    };
    std::string script = std::string(kDrawCylinder) + "key n\n";
    for (std::size_t i = 0; i < std::size(steps); ++i)
        script += std::string(steps[i].input) + "\ntext step" + std::to_string(i) + ".txt\n";
    // N stays within 1 .. 256.
    script += "key Right\nkey Right\nkey Right\nkey Right\nkey Right\ntext top.txt\n";
    script +=
        "key Left\nkey Left\nkey Left\nkey Left\nkey Left\nkey Left\nkey Left\nkey Left\nkey Left\ntext bottom.txt\n";
    script += "key Down\ntext one.txt\nkey b\nidle 1\n";
    const harness::RunResult run = harness::runHeadless(script);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const std::vector<std::string> page = run.textFile("step" + std::to_string(i) + ".txt");
        ASSERT_EQ(page.size(), 25u);
        EXPECT_EQ(trimmed(page[20]).substr(0, std::string(steps[i].settings).size() + 1),
                  std::string(" ") + steps[i].settings)
            << steps[i].input;
    }
    auto settings = [&](const char* name) { return trimmed(run.textFile(name).at(20)); };
    EXPECT_NE(settings("top.txt").find("N＝256"), std::string::npos);
    EXPECT_NE(settings("bottom.txt").find("N＝1 "), std::string::npos);
    EXPECT_NE(settings("one.txt").find("N＝1 "), std::string::npos);
    // The table grows by a row with each doubling: 1, 2, 4, ... 256, the last
    // in yellow, and keeps the rows [Space] added (5 and 10, from N = 5): of
    // those eleven the last nine, from 4.
    const std::vector<std::string> top = run.textFile("top.txt");
    EXPECT_EQ(trimmed(top[10]).substr(41), "  N   円板法    誤差% 円筒殻法    誤差%");
    EXPECT_EQ(trimmed(top[11]).substr(41, 5), "  4  ");
    EXPECT_EQ(trimmed(top[12]).substr(41, 5), "  5  ");
    EXPECT_EQ(trimmed(top[14]).substr(41, 5), " 10  ");
    EXPECT_NE(top[19].find("  256   "), std::string::npos) << top[19];
}

TEST(SlicesPage, DrawsTheWashersTheirHoleTheCentroidAndTheSolid) {
    // The ring 20..40 x 0..10 in four washers 2.5 dots high, enlarged three
    // times about the axis (the solid's box allows no more) and centred in
    // the sheet's room (rows 7..19, centre y 200): screen x 200..260, y
    // 185..215, filled blue, the hole and the outside left magenta.
    const harness::RunResult ring = withFigure(kRing, "key n\nplane page\ntext page.txt\nkey b\nidle 1\n");
    ASSERT_EQ(ring.status, 0) << ring.stderrText;
    EXPECT_EQ(trimmed(ring.textFile("page.txt").at(5)), "   縮尺 3：1");
    const harness::Plane page = ring.planeFile("page");
    EXPECT_EQ(page.at(215, 194), 1);
    EXPECT_EQ(page.at(245, 206), 1);
    EXPECT_EQ(page.at(290, 200), 5) << "the washers' hole";
    EXPECT_EQ(page.at(170, 200), 5);
    EXPECT_EQ(page.at(230, 200), 3) << "the centroid";
    EXPECT_EQ(page.at(230, 196), 3);
    EXPECT_EQ(page.at(320, 150), 2) << "the axis";
    // The shaded solid in its box, and nothing of it below the box.
    int shaded = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 328; x < 640; ++x) shaded += page.at(x, y) != 0;
    EXPECT_GT(shaded, 500);
    for (int x = 328; x < 640; ++x) EXPECT_EQ(page.at(x, 165), 0) << x;

    // The vase's discs: the lowest of four slabs (height -60 .. -22.5) takes
    // the radius 32.97 of its middle, outlined in yellow; the true profile,
    // in white, runs outside it at the slab's lower half. The vase is 150
    // high: at 2：3 (the solid's box allows no more), about the axis, its
    // middle (1:1 screen y 185) at the room's centre y 200.
    const harness::RunResult vase = withFigure(kVase, "key n\nplane page\ntext page.txt\nkey b\nidle 1\n");
    ASSERT_EQ(vase.status, 0) << vase.stderrText;
    EXPECT_EQ(trimmed(vase.textFile("page.txt").at(5)), "   縮尺 2：3");
    const harness::Plane vasePage = vase.planeFile("page");
    const auto at = [&](double x, double y) {
        return vasePage.at(static_cast<int>(std::floor(320 + (x - 320) * 2 / 3)),
                           static_cast<int>(std::floor(200 + (y - 185) * 2 / 3)));
    };
    EXPECT_EQ(at(300, 250), 1);
    EXPECT_EQ(at(291, 250), 1);
    EXPECT_EQ(at(295, 240), 1);
    EXPECT_EQ(at(320 - 32.97, 250), 6);
    EXPECT_EQ(at(283, 250), 5);
    EXPECT_EQ(at(300, 260), 7) << "the profile's bottom";
    // The integral with its limits, and on the next row the sum (the two are
    // too long for the room left of the solid).
    EXPECT_EQ(trimmed(vase.textFile("page.txt").at(2)), " V = π∫_{-6}^{9} r(y)^2 dy");
    EXPECT_EQ(trimmed(vase.textFile("page.txt").at(3)), "    ≒ Σπ r_k^2 Δy");

    // Two pieces add; the piece across the axis is left out, in words.
    const harness::RunResult two =
        withFigure(kTwoPieces, "key n\nkey Right\nplane page\ntext page.txt\nkey b\nidle 1\n");
    ASSERT_EQ(two.status, 0) << two.stderrText;
    const std::vector<std::string> text = two.textFile("page.txt");
    EXPECT_EQ(trimmed(text[3]), " 部分 3：軸の反対側に点があります");
    EXPECT_EQ(trimmed(text[4]), " （立体にならないので、合計に含みません）");
    EXPECT_EQ(trimmed(text[20]), " 円板法  標本点：中点  N＝8  Δy＝部分ごとの高さ÷N");
    const SolidMeasure m = measureSolid(profileOf(kTwoPieces));
    char sums[64];
    std::snprintf(sums, sizeof sums, " V_N＝%.2f立方cm",
                  sliceSum(m, SliceMethod::Discs, SamplePoint::Mid, 8).volume / 1000);
    EXPECT_EQ(text[21].find(sums), 0u) << text[21];
    // At 2：3 about the axis, the middle of the two pieces measured (1:1
    // screen y 180) at the room's centre y 200.
    EXPECT_EQ(trimmed(text[5]), "   縮尺 2：3");
    const harness::Plane twoPage = two.planeFile("page");
    const auto twoAt = [&](double x, double y) {
        return twoPage.at(static_cast<int>(std::floor(320 + (x - 320) * 2 / 3)),
                          static_cast<int>(std::floor(200 + (y - 180) * 2 / 3)));
    };
    EXPECT_EQ(twoAt(305, 242), 1) << "the cup's discs";
    EXPECT_EQ(twoAt(290, 148), 1) << "the band's discs";
    EXPECT_EQ(twoAt(290, 90), 4) << "the piece across the axis";
    EXPECT_EQ(twoAt(335, 87), 0) << "clipped to the sheet";
}

TEST(SlicesPage, ExportWritesTheSlicesAsBodiesOrSaysWhyNot) {
    // The cylinder's four discs at the shaded display's 180 steps, laid out
    // by the print setting's defaults: 100 mm across, one to a 200 mm bed,
    // each bed a file of the name typed and its number.
    const harness::RunResult run = harness::runHeadless(
        std::string(kDrawCylinder) + "key n\nkey e\ntype discs\nkey Enter\ntext after.txt\nkey b\nidle 1\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    Profile cylinder = profileOf({{0, -100, 1}, {50, -100, 1}, {50, 0, 1}, {0, 0, 0}});
    const SliceSum sum = sliceSum(measureSolid(cylinder), SliceMethod::Discs, SamplePoint::Mid, 4);
    const PrintPlan plan = planPrint(sum, PrintSettings{});
    ASSERT_EQ(plan.beds, 4);
    const std::vector<SolidMesh> beds = printBeds(plan, 180);
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(beds[k].shellStarts.size(), 1u);
        EXPECT_EQ(run.file("discs" + std::to_string(k + 1) + ".STL"),
                  stlBytes(beds[k], printBedTitle(sum, plan, PrintSettings{}, k, 180)));
    }
    EXPECT_NE(run.file("discs2.STL").substr(0, 80).find("4 discs, bed 2 of 4, 200x200 mm, 180 steps"),
              std::string::npos);
    // The page is drawn again, and the data name stays unset.
    EXPECT_EQ(trimmed(run.textFile("after.txt").at(20)), " 円板法  標本点：中点  N＝4  Δy＝2.500cm");
    EXPECT_EQ(run.state.text("dataName"), "");

    // The ring's inscribed discs: refused, in words, and no file.
    const harness::RunResult ring =
        withFigure(kRing, "key n\nkey p\nkey p\ntext page.txt\nkey e\nidle 1\ntext error.txt\nkey x\nkey b\nidle 1\n");
    ASSERT_EQ(ring.status, 0) << ring.stderrText;
    EXPECT_EQ(trimmed(ring.textFile("page.txt").at(21)), " 穴のある段があるので、内接・外接の円板では求められません");
    EXPECT_EQ(trimmed(ring.textFile("error.txt").at(22)), "中身のある立体がないので、立体のファイルは作れません");
}

TEST(SlicesPage, TheTablesColumnsKeepABlankBetweenThemForHugeVolumes) {
    // Cylinders from 1 cm³ to about 2.8e100 cm³ (radius and height 3e34 dots).
    for (float size : {10.0f, 1e3f, 3e4f, 1e12f, 3e34f}) {
        const SolidMeasure m = measureSolid(profileOf({{size, 0, 1}, {size, size, 0}}));
        const SlicesText t = slicesText(m, SliceChoice{SliceMethod::Discs, SamplePoint::Mid, 8});
        ASSERT_FALSE(t.tableRows.empty());
        for (const std::string& row : t.tableRows) {
            std::istringstream cells(row);
            std::vector<std::string> words;
            for (std::string w; cells >> w;) words.push_back(w);
            EXPECT_EQ(words.size(), 5u) << size << ": " << row;
        }
    }
}

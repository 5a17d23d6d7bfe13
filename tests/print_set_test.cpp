// Sets of slices to print: the bodies, their layout on the bed, the rod's
// hole, the shells' clearance, the refusals, the names [E] proposes and
// asks about, and `rokuro export --slices`.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "measure/export_dialog.h"
#include "platform/text/cp932.h"
#include "solid/geometry.h"
#include "solid/mesh.h"
#include "solid/print_set.h"
#include "solid/slices.h"
#include "tests/anim_session.h"
#include "tests/harness.h"
#include "tests/mesh_fans.h"
#include "tests/scratch.h"
#include "texts/language.h"

namespace {

constexpr double kPi = std::numbers::pi;
using harness::trimmed;

const std::vector<Vertex> kPrintCylinder = {{0, -50, 1}, {40, -50, 1}, {40, 50, 1}, {0, 50, 0}};  // r 40, h 100
const std::vector<Vertex> kPrintCone = {{0, 0, 1}, {50, 0, 1}, {0, 100, 0}};                      // r 50, h 100
const std::vector<Vertex> kPrintVase = {{0, -100, 1}, {50, -100, 1}, {60, 0, 1}, {40, 80, 1}, {0, 80, 0}};
// A cup with a 6 mm wall and floor: washers above the floor.
const std::vector<Vertex> kPrintCup = {{0, 0, 1}, {40, 0, 1}, {40, 60, 1}, {34, 60, 1}, {34, 6, 1}, {0, 6, 0}};
// A square ring off the axis, a closed piece.
const std::vector<Vertex> kPrintRing = {{20, 0, 1}, {40, 0, 1}, {40, 20, 1}, {20, 20, 1}, {20, 0, 0}};

SliceSum sumOf(const std::vector<Vertex>& figure, SliceMethod method, int n) {
    return sliceSum(measureSolid(profileOf(figure)), method, SamplePoint::Mid, n);
}

PrintPlan planOf(const std::vector<Vertex>& figure, SliceMethod method, int n, const PrintSettings& s = {}) {
    return planPrint(measureSolid(profileOf(figure)), sumOf(figure, method, n), s);
}

// Every directed edge of the mesh once and its reverse once (closed,
// consistently oriented, no edge shared by more than two triangles), and
// every vertex one fan.
::testing::AssertionResult closedAndManifold(const SolidMesh& mesh) {
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (const auto& t : mesh.triangles)
        for (int i = 0; i < 3; ++i) ++edges[{t[i], t[(i + 1) % 3]}];
    for (const auto& [edge, count] : edges) {
        if (count != 1) return ::testing::AssertionFailure() << "edge used " << count << " times one way";
        if (!edges.count({edge.second, edge.first}))
            return ::testing::AssertionFailure() << "edge without its opposite";
    }
    // Round every vertex its triangles make one fan: the edges opposite it,
    // each from one neighbour to the next, close in a single cycle.
    mesh_fans::Links links;
    for (const auto& t : mesh.triangles)
        for (int i = 0; i < 3; ++i) links[t[i]][t[(i + 1) % 3]] = t[(i + 2) % 3];
    if (const auto vertex = mesh_fans::splitFan(links))
        return ::testing::AssertionFailure() << "vertex " << *vertex << " joins two fans";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult admeshClean(const std::string& stl, std::size_t parts) {
    const harness::AdmeshReport report = harness::admesh(stl);
    if (!report.ok)
        return ::testing::AssertionFailure() << "admesh failed (tools/deps.sh installs it):\n" << report.text;
    for (const char* label : {"Total disconnected facets", "Degenerate facets", "Backwards edges", "Edges fixed",
                              "Facets reversed", "Facets added", "Facets removed"})
        if (report.figure(label) != 0) return ::testing::AssertionFailure() << label << "\n" << report.text;
    if (report.figure("Number of parts") != static_cast<long>(parts))
        return ::testing::AssertionFailure() << "parts\n" << report.text;
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(PrintSet, EverySetIsClosedInsideTheBedNestedAndHoldsTheSumLessItsHoles) {
    const struct Figure {
        const char* name;
        std::vector<Vertex> vertices;
    } figures[] = {{"cylinder", kPrintCylinder},
                   {"cone", kPrintCone},
                   {"vase", kPrintVase},
                   {"cup", kPrintCup},
                   {"ring", kPrintRing}};
    const PrintSettings defaults;
    const int steps = 180;
    for (const Figure& f : figures)
        for (SliceMethod method : {SliceMethod::Discs, SliceMethod::Shells})
            for (int n : {1, 4, 16, 64}) {
                const std::string label =
                    std::string(f.name) + (method == SliceMethod::Discs ? " discs " : " shells ") + std::to_string(n);
                const SliceSum sum = sumOf(f.vertices, method, n);
                const PrintPlan plan = planOf(f.vertices, method, n);
                if (plan.refusal != PrintRefusal::None) {
                    // Refused only above the largest N that prints, which does.
                    ASSERT_TRUE(plan.refusal == PrintRefusal::TooThin || plan.refusal == PrintRefusal::RodTooWide)
                        << label;
                    ASSERT_GT(plan.largestN, 0) << label;
                    EXPECT_LT(plan.largestN, n) << label;
                    EXPECT_EQ(planOf(f.vertices, method, plan.largestN).refusal, PrintRefusal::None) << label;
                    EXPECT_NE(planOf(f.vertices, method, plan.largestN + 1).refusal, PrintRefusal::None) << label;
                    continue;
                }
                const std::vector<SolidMesh> beds = printBeds(plan, steps);
                ASSERT_EQ(static_cast<int>(beds.size()), plan.beds) << label;
                double volume = 0;
                std::size_t shells = 0;
                for (std::size_t k = 0; k < beds.size(); ++k) {
                    const SolidMesh& bed = beds[k];
                    EXPECT_TRUE(closedAndManifold(bed)) << label;
                    EXPECT_TRUE(admeshClean(stlBytes(bed, "t"), bed.shellStarts.size())) << label << " bed " << k;
                    double lowest = INFINITY;
                    for (const auto& v : bed.vertices) {
                        EXPECT_TRUE(v[0] >= 0 && v[0] <= defaults.bedWidth && v[1] >= 0 && v[1] <= defaults.bedDepth)
                            << label << " lies off the bed at " << v[0] << ", " << v[1];
                        lowest = std::min(lowest, v[2]);
                    }
                    EXPECT_EQ(lowest, 0) << label;
                    volume += meshVolume(bed);
                    shells += bed.shellStarts.size();
                }
                ASSERT_EQ(shells, plan.bodies.size()) << label;
                // Each body's vertices lie between its radii round its centre.
                std::vector<std::size_t> seen(beds.size(), 0);
                for (const PrintBody& b : plan.bodies) {
                    const SolidMesh& bed = beds[static_cast<std::size_t>(b.bed)];
                    const std::size_t shell = seen[static_cast<std::size_t>(b.bed)]++;
                    const std::size_t end =
                        shell + 1 < bed.shellStarts.size() ? bed.shellStarts[shell + 1] : bed.triangles.size();
                    for (std::size_t t = bed.shellStarts[shell]; t < end; ++t)
                        for (uint32_t i : bed.triangles[t]) {
                            const auto& v = bed.vertices[i];
                            const double r = std::hypot(v[0] - b.x, v[1] - b.y);
                            EXPECT_TRUE(r <= b.outer + 1e-9 && r >= b.inner * std::cos(kPi / steps) - 1e-9)
                                << label << " radius " << r;
                        }
                }
                // Each tube slides over the one inside it.
                if (method == SliceMethod::Shells)
                    for (const PrintBody& a : plan.bodies)
                        for (const PrintBody& b : plan.bodies)
                            if (a.piece == b.piece && b.order == a.order + 1 && b.inner > 0) {
                                EXPECT_GE(b.inner - a.outer, defaults.clearance - 1e-9) << label;
                            }
                // The page's V_N, less what the holes and clearances take,
                // on polygons of `steps` sides, less at most what the notches cut.
                const double facets = steps * std::sin(2 * kPi / steps) / (2 * kPi);
                const double expected = (sum.volume - plan.removed) * facets;
                double notches = 0;
                for (const PrintBody& b : plan.bodies)
                    notches += (b.order / 10 + b.order % 10) * b.outer * 1.5 * std::sin(2 * kPi / steps) * b.height;
                EXPECT_LE(volume, expected * (1 + 1e-9)) << label;
                EXPECT_GE(volume, expected - notches - 1e-9) << label;
            }
}

TEST(PrintSet, RefusesThinBodiesNamingTheLargestNThatPrints) {
    // A cylinder 100 high, 40 in radius: discs 100/N thick print down to
    // 0.8 mm, N <= 125. Its tubes are 40/N wide, less 0.2 mm of clearance
    // but the innermost: 40/N - 0.2 >= 0.8, N <= 40.
    const struct Case {
        SliceMethod method;
        int n;
        PrintRefusal refusal;
        int largest;
    } cases[] = {
        {SliceMethod::Discs, 125, PrintRefusal::None, 0},      {SliceMethod::Discs, 126, PrintRefusal::TooThin, 125},
        {SliceMethod::Discs, 256, PrintRefusal::TooThin, 125}, {SliceMethod::Shells, 40, PrintRefusal::None, 0},
        {SliceMethod::Shells, 41, PrintRefusal::TooThin, 40},
    };
    PrintSettings settings;
    settings.bedWidth = settings.bedDepth = 1000;  // one bed, whatever the count
    for (const Case& c : cases) {
        const PrintPlan plan = planOf(kPrintCylinder, c.method, c.n, settings);
        EXPECT_EQ(plan.refusal, c.refusal) << c.n;
        EXPECT_EQ(plan.largestN, c.largest) << c.n;
    }
    // At 0.5 mm per dot everything halves: discs to N = 62, tubes to 20.
    settings.mmPerDot = 0.5;
    EXPECT_EQ(planOf(kPrintCylinder, SliceMethod::Discs, 63, settings).largestN, 62);
    EXPECT_EQ(planOf(kPrintCylinder, SliceMethod::Shells, 21, settings).largestN, 20);

    // A cone of radius 50: the top midpoint disc of N has radius 25/N and
    // must keep 0.8 mm round the 3.5 mm hole, 25/N >= 2.55: N <= 9. Without
    // the hole its 100/N thickness is all that counts.
    settings.mmPerDot = 1;
    const PrintPlan cone = planOf(kPrintCone, SliceMethod::Discs, 10, settings);
    EXPECT_EQ(cone.refusal, PrintRefusal::RodTooWide);
    EXPECT_EQ(cone.largestN, 9);
    settings.rodHole = 0;
    EXPECT_EQ(planOf(kPrintCone, SliceMethod::Discs, 10, settings).refusal, PrintRefusal::None);
}

TEST(PrintSet, TheRodHoleTakesItsCylinderAndWideBodiesAreScaledToTheBed) {
    // A cylinder's discs with the 3.5 mm hole lose pi 1.75^2 100 of the sum.
    const PrintPlan discs = planOf(kPrintCylinder, SliceMethod::Discs, 8);
    ASSERT_EQ(discs.refusal, PrintRefusal::None);
    EXPECT_NEAR(discs.sumVolume, kPi * 40 * 40 * 100, 1e-6);
    EXPECT_NEAR(discs.removed, kPi * 1.75 * 1.75 * 100, 1e-6);
    for (const PrintBody& b : discs.bodies) EXPECT_DOUBLE_EQ(b.inner, 1.75);
    // Four 80 mm discs a row (80 + 5 + 80 <= 200), two rows on one bed.
    EXPECT_EQ(discs.beds, 2);

    // 300 mm across does not fit 200 x 200; fitted, 0.666 mm per dot does.
    const std::vector<Vertex> wide = {{0, 0, 1}, {150, 0, 1}, {150, 100, 1}, {0, 100, 0}};
    EXPECT_EQ(planOf(wide, SliceMethod::Discs, 4).refusal, PrintRefusal::WiderThanBed);
    PrintSettings fit;
    fit.fitToBed = true;
    const PrintPlan fitted = planOf(wide, SliceMethod::Discs, 4, fit);
    EXPECT_EQ(fitted.refusal, PrintRefusal::None);
    EXPECT_DOUBLE_EQ(fitted.mmPerDot, 0.666);
    EXPECT_EQ(fitted.beds, 4);
    EXPECT_DOUBLE_EQ(scaleFittingBed(100, 200, 250), 2);
    EXPECT_DOUBLE_EQ(scaleFittingBed(3000, 200, 200), 0.0666);
}

TEST(PrintSet, ProposedNamesKeepEachKindApartWithin83) {
    const struct Case {
        const char* dataName;
        ExportKind kind;
        int n, beds;
        const char* stem;
    } cases[] = {
        {"VASE", ExportKind::Whole, 0, 1, "VASE"},
        {"VASE", ExportKind::Half, 0, 1, "VASEH"},
        {"VASE", ExportKind::Discs, 8, 1, "VASEN8"},
        {"VASE", ExportKind::Shells, 8, 1, "VASES8"},
        {"POTTERY1", ExportKind::Whole, 0, 1, "POTTERY1"},
        {"POTTERY1", ExportKind::Half, 0, 1, "POTTERYH"},
        {"ABCDEFGH", ExportKind::Discs, 256, 1, "ABCDN256"},
        {"ABCDEFGH", ExportKind::Shells, 16, 3, "ABCDS16"},
        {"", ExportKind::Discs, 8, 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(proposedStem(c.dataName, c.kind, c.n, c.beds), c.stem) << c.stem;
    // Never through a two-byte character: 8 bytes of kanji and an H.
    EXPECT_EQ(utf8(proposedStem("陶器の壺"_sj, ExportKind::Half, 0, 1)), "陶器のH");
    EXPECT_EQ(setFileNames("VASEN8", 1), std::vector<std::string>{"VASEN8.STL"});
    EXPECT_EQ(setFileNames("VASEN8", 2), (std::vector<std::string>{"VASEN81.STL", "VASEN82.STL"}));
}

namespace {

// A cylinder 40 mm across and 100 high, loaded as VASE.qzt (the browser's
// cell 3), so that the data name is VASE; four discs fit one bed.
const std::vector<Vertex> kSlimCylinder = {{0, -50, 1}, {20, -50, 1}, {20, 50, 1}, {0, 50, 0}};
const char* const kLoadVase = "key r\ntype 3\nkey Enter\nidle 1\n";

harness::RunResult runWithVase(const std::string& script, harness::RunOptions options = {}) {
    options.files["VASE.qzt"] = figureText(kSlimCylinder);
    return harness::runHeadless(kLoadVase + script, options);
}

}  // namespace

TEST(PrintSession, EachExportHasItsOwnNameAndAnExistingFileIsAskedAbout) {
    harness::RunOptions options;
    options.files["VASE.STL"] = "old";
    const harness::RunResult run = runWithVase(
        // The whole solid's name is kept (Y); the file exists: N, then Enter
        // alone gives up and the old file stays.
        "key e\ntype y\nkey Enter\nidle 1\ntext replace.txt\ntype n\nkey Enter\nidle 1\ntext another.txt\nkey Enter\n"
        "idle 1\ntext kept.txt\n"
        // Again, and Y replaces it.
        "key e\ntype y\nkey Enter\nidle 1\ntype y\nkey Enter\nidle 1\ntext main.txt\n"
        // The four discs and the half model.
        "key n\nkey e\nidle 1\ntext plan.txt\ntype y\nkey Enter\nidle 1\ntext discs.txt\nkey b\nidle 1\n"
        "key s\nkey e\ntype y\nkey Enter\nidle 1\ntext half.txt\nkey b\nidle 1\n",
        options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::vector<std::string> replace = run.textFile("replace.txt");
    EXPECT_EQ(replace[2].find("VASE.STL はもうあります  "), 0u) << replace[2];
    EXPECT_EQ(replace[3].find("置き換えますか(Y?, N?)? "), 0u) << replace[3];
    EXPECT_EQ(run.textFile("another.txt")[2].find("データ名を入れて下さい。"), 0u);
    EXPECT_EQ(run.textFile("kept.txt")[20].find("      "), 0u) << "no message";

    const std::string whole = run.file("VASE.STL"), discs = run.file("VASEN4.STL"), half = run.file("VASEH.STL");
    ASSERT_NE(whole, "old");
    ASSERT_FALSE(discs.empty());
    ASSERT_FALSE(half.empty());
    EXPECT_NE(whole, discs);
    EXPECT_EQ(run.textFile("main.txt")[20].find("VASE.STL に保存 " + std::to_string(whole.size()) + "バイト"), 0u)
        << run.textFile("main.txt")[20];
    EXPECT_NE(run.textFile("plan.txt")[1].find("印刷：円板4個 直径40 高さ25mm 1mm/ﾄﾞｯﾄ 1面 穴・すきま0.96cm3"),
              std::string::npos)
        << run.textFile("plan.txt")[1];
    EXPECT_EQ(trimmed(run.textFile("discs.txt")[1]),
              "VASEN4.STL に保存 " + std::to_string(discs.size()) + "バイト：円板4個、印刷面1面、1mm/ﾄﾞｯﾄ");
    EXPECT_EQ(trimmed(run.textFile("half.txt")[3]), "VASEH.STL に保存 " + std::to_string(half.size()) + "バイト");
    // The data name stays the figure's.
    EXPECT_EQ(run.state.text("dataName"), "VASE");

    // N and Enter alone leave the old file as it was.
    const harness::RunResult kept =
        runWithVase("key e\ntype y\nkey Enter\nidle 1\ntype n\nkey Enter\nkey Enter\nidle 1\n", options);
    ASSERT_EQ(kept.status, 0) << kept.stderrText;
    EXPECT_EQ(kept.file("VASE.STL"), "old");
}

TEST(PrintSession, ThePrintSettingIsChosenOnTheSlicesPageAndKeptForTheRun) {
    // [D]: [M] the next bed (220 x 220), [C] 0.25 mm per dot; [Q]. Then [E]
    // writes by them, and again after leaving the page and coming back.
    const harness::RunResult run = runWithVase(
        "key n\nkey d\nidle 1\nkey m\nidle 1\nkey c\nidle 1\ntext dialog.txt\nkey q\nidle 1\n"
        "key e\ntype y\nkey Enter\nidle 1\nkey b\nidle 1\n"
        "key n\nkey Right\nkey e\ntype n\nkey Enter\ntype AGAIN\nkey Enter\nidle 1\nkey b\nidle 1\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::vector<std::string> dialog = run.textFile("dialog.txt");
    EXPECT_NE(dialog[8].find("印刷面 220×220mm"), std::string::npos) << dialog[8];
    EXPECT_NE(dialog[14].find("円板 4 個　縮尺 0.25mm/ﾄﾞｯﾄ"), std::string::npos) << dialog[14];
    EXPECT_NE(run.file("VASEN4.STL").substr(0, 80).find("4 discs, bed 1 of 1, 220x220 mm, 180 steps, 0.25 mm per dot"),
              std::string::npos);
    EXPECT_NE(run.file("AGAIN.STL").substr(0, 80).find("8 discs, bed 1 of 1, 220x220 mm, 180 steps, 0.25 mm per dot"),
              std::string::npos);
}

TEST(PrintSession, RefusesAThinSetNamingTheLargestNAndWritesNothing) {
    // 128 discs of 100 mm are 0.78 mm thick; 125 is the most that print.
    std::string keys = "key n\n";
    for (int i = 0; i < 5; ++i) keys += "key Right\n";  // 4 -> 128
    const harness::RunResult run =
        runWithVase(keys + "key e\nidle 1\ntext refused.txt\nkey x\nidle 1\nkey b\nidle 1\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(trimmed(run.textFile("refused.txt")[22]),
              "厚さ0.8mm未満の円板・殻は印刷できません。印刷できるのは N＝125 まで");
    for (const auto& e : std::filesystem::directory_iterator(run.dir)) EXPECT_NE(e.path().extension(), ".STL");
}

class PrintCommand : public Scratch {};

TEST_F(PrintCommand, ExportSlicesWritesThePagesSetByteForByte) {
    const harness::RunResult page = runWithVase(
        "key n\nkey e\ntype y\nkey Enter\nidle 1\nkey m\nkey e\ntype y\nkey Enter\nidle 1\nkey b\nidle 1\n");
    ASSERT_EQ(page.status, 0) << page.stderrText;
    write("VASE.qzt", figureText(kSlimCylinder));
    Outcome o = command({"export", path("VASE.qzt"), path("discs.stl"), "--slices", "4"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read("discs.stl"), page.file("VASEN4.STL"));
    EXPECT_NE(o.err.find("4 discs, 4 bodies on 1 bed of 200x200 mm at 1 mm per dot"), std::string::npos) << o.err;
    o = command({"export", path("VASE.qzt"), path("shells.stl"), "--slices", "4", "--method", "shells"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read("shells.stl"), page.file("VASES4.STL"));

    // A smaller bed takes two files; thin bodies and bad options are refused.
    o = command({"export", path("VASE.qzt"), path("two.stl"), "--slices", "8", "--bed", "100x100"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_FALSE(read("two1.stl").empty());
    EXPECT_FALSE(read("two2.stl").empty());
    EXPECT_TRUE(read("two.stl").empty());
    const struct Refusal {
        std::vector<std::string> args;
        int status;
        const char* says;
    } refusals[] = {
        {{"--slices", "128"}, 1, "thinner than 0.8 mm; the largest N that prints is 125"},
        {{"--slices", "4", "--scale", "10"}, 1, "does not fit the bed (--scale fit)"},
        {{"--slices", "4", "--bed", "200"}, 2, "--bed must be WIDTHxDEPTH"},
        {{"--slices", "0"}, 2, "--slices must be a whole number from 1 to 256"},
        {{"--rod", "3"}, 2, "--rod goes with --slices"},
        {{"--slices", "4", "--half"}, 2, "exclude each other"},
    };
    for (const Refusal& r : refusals) {
        std::vector<std::string> args = {"export", path("VASE.qzt"), path("no.stl")};
        args.insert(args.end(), r.args.begin(), r.args.end());
        o = command(args);
        EXPECT_EQ(o.status, r.status) << r.says;
        EXPECT_NE(o.err.find(r.says), std::string::npos) << o.err;
        EXPECT_TRUE(read("no.stl").empty()) << r.says;
    }
}

namespace {

// A program's output: its status and stdout.
std::pair<int, std::string> output(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        return {pclose(pipe), out};
    }
    return {-1, out};
}

}  // namespace

TEST_F(PrintCommand, TheWorksheetHasItsAnswersOnlyInTheAnswersCopy) {
    // The vase: V = 506 pi cm3; midpoint discs, N = 4 gives 1592.84 cm3.
    write("VASE.qzt", figureText(kPrintVase));
    Outcome o = command({"sheet", path("VASE.qzt"), path("blank.pdf")});
    ASSERT_EQ(o.status, 0) << o.err;
    o = command({"sheet", path("VASE.qzt"), path("answers.pdf"), "--answers", "--slices", "8"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto [blankStatus, blank] = output("pdftotext " + path("blank.pdf") + " -");
    const auto [answersStatus, answers] = output("pdftotext " + path("answers.pdf") + " -");
    ASSERT_EQ(blankStatus, 0) << "pdftotext (poppler-utils, tools/deps.sh installs it): " << blank;
    ASSERT_EQ(answersStatus, 0) << answers;
    for (const char* figure : {"506π", "1589.65", "1592.84", "4.5"}) {
        EXPECT_EQ(blank.find(figure), std::string::npos) << figure;
        EXPECT_NE(answers.find(figure), std::string::npos) << figure;
    }
    for (const std::string* text : {&blank, &answers}) {
        EXPECT_NE(text->find("名前"), std::string::npos);
        EXPECT_NE(text->find("(0, -10) (5, -10) (6, 0) (4, 8) (0, 8)"), std::string::npos) << *text;
    }
    // One A4 page, which poppler draws.
    const auto [infoStatus, info] = output("pdfinfo " + path("answers.pdf"));
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
    EXPECT_NE(info.find("595.28 x 841.89 pts (A4)"), std::string::npos) << info;
    EXPECT_EQ(output("pdftoppm -png -r 30 " + path("answers.pdf") + " " + path("page")).first, 0);
    EXPECT_GT(read("page-1.png").size(), 1000u);

    // A formula figure is stated by its formula, and its volume as k pi.
    ASSERT_EQ(command({"formula", "x^2", "--from", "0", "--to", "2", path("f.qzt")}).status, 0);
    ASSERT_EQ(command({"sheet", path("f.qzt"), path("f.pdf"), "--answers", "--method", "shells"}).status, 0);
    const std::string formula = output("pdftotext " + path("f.pdf") + " -").second;
    EXPECT_NE(formula.find("y = x^2"), std::string::npos) << formula;
    EXPECT_NE(formula.find("32π/5"), std::string::npos) << formula;
    EXPECT_NE(formula.find("殻の幅 Δr"), std::string::npos) << formula;

    o = command({"sheet", path("VASE.qzt"), path("out.png")});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("must end in .pdf"), std::string::npos) << o.err;
}

TEST_F(PrintCommand, TheWorksheetSpeaksTheProgramsLanguage) {
    // In English every word of the sheet is English; the figures stay.
    write("VASE.qzt", figureText(kPrintVase));
    ASSERT_EQ(command({"formula", "x^2", "--from", "0", "--to", "2", path("f.qzt")}).status, 0);
    setLanguage(Language::English);
    const Outcome discs = command({"sheet", path("VASE.qzt"), path("discs.pdf"), "--answers"});
    const Outcome shells = command({"sheet", path("f.qzt"), path("shells.pdf"), "--answers", "--method", "shells"});
    setLanguage(Language::Japanese);
    ASSERT_EQ(discs.status, 0) << discs.err;
    ASSERT_EQ(shells.status, 0) << shells.err;
    // pdftotext breaks the paragraphs into lines; join them again.
    auto words = [&](const std::string& pdf) {
        std::string text = output("pdftotext -raw " + path(pdf) + " -").second;
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    const std::string disc = words("discs.pdf"), shell = words("shells.pdf");
    for (const char* phrase :
         {"Worksheet: the volume of a solid of revolution (answer key)", "Name",
          "Vertices of the region (cm): (0, -10) (5, -10) (6, 0) (4, 8) (0, 8)", "Disc thickness Δx (cm)", "V_N (cm³)",
          "506π cm³", "The solid approximated by discs", "What happens to V_N as N increases?"})
        EXPECT_NE(disc.find(phrase), std::string::npos) << phrase << "\n" << disc;
    for (const char* phrase : {"y = x^2", "Shell width Δr", "32π/5", "cylindrical shells"})
        EXPECT_NE(shell.find(phrase), std::string::npos) << phrase << "\n" << shell;
    for (const std::string* text : {&disc, &shell})
        EXPECT_FALSE(
            std::regex_search(*text, std::regex("\xE3[\x81-\x83][\x80-\xBF]|[\xE4-\xE9][\x80-\xBF][\x80-\xBF]")))
            << *text;
}

TEST(PrintSession, TheSlicesPageWritesTheWorksheetAsAPageToPrint) {
    // [W]: VASEW.HTM, the blank copy and then the answers copy. The slim
    // cylinder, r 2 cm and 10 cm high: V = 40 pi cm3, every V_N 125.66.
    const harness::RunResult run =
        runWithVase("key n\nkey w\ntype y\nkey Enter\nidle 1\ntext after.txt\nkey b\nidle 1\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string html = run.file("VASEW.HTM");
    ASSERT_FALSE(html.empty());
    EXPECT_EQ(run.textFile("after.txt")[1].find("VASEW.HTM に保存 " + std::to_string(html.size()) + "バイト"), 0u)
        << run.textFile("after.txt")[1];
    const std::size_t second = html.find("<section", html.find("<section") + 1);
    ASSERT_NE(second, std::string::npos);
    const std::string blank = html.substr(0, second), answers = html.substr(second);
    for (const char* figure : {"40π", "125.66", "2.5</td>"}) {
        EXPECT_EQ(blank.find(figure), std::string::npos) << figure;
        EXPECT_NE(answers.find(figure), std::string::npos) << figure;
    }
    // Nothing to load or run: the pictures inside, no script.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("src=\"http"), std::string::npos);
    EXPECT_NE(html.find("src=\"data:image/bmp;base64,Qk"), std::string::npos);
}

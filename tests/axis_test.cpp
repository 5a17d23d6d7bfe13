// The axis of revolution: its frame, its line in the figure file, the solid
// taken through it, and the figure keeping it through the program's files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "files/figure_file.h"
#include "solid/cutaway.h"
#include "solid/geometry.h"
#include "state/axis.h"
#include "state/history.h"
#include "tests/anim_session.h"
#include "tests/harness.h"
#include "tests/pinned.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;

namespace {

constexpr double pi = std::numbers::pi;

TEST(AxisFrame, GivesDistanceAndPositionAlongTheLineAndBack) {
    const double s = std::sqrt(0.5);
    struct Case {
        const char* what;
        Axis axis;
        double x, y;  // a point of the sheet
        double r, z;  // its frame coordinates, worked out by hand
    } cases[] = {
        {"default: r = x, z = y", Axis{}, 30, 20, 30, 20},
        {"x = 40", verticalAxis(40), 30, 20, -10, 20},
        {"x = 40 downwards", axisThrough(40, 5, 40, -5), 30, 20, 10, -20},
        {"x-axis: r = y, z = -x", horizontalAxis(0), 30, 20, 20, -30},
        {"y = -10", horizontalAxis(-10), 30, 20, 30, -30},
        {"y = -10 pointing left", axisThrough(-5, -10, 5, -10), 30, 20, -30, 30},
        {"y = x", axisThrough(0, 0, 10, 10), 30, 20, 10 * s, 50 * s},
        {"y = x + 10 through (0, 10) and (10, 20)", axisThrough(0, 10, 10, 20), 30, 20, 20 * s, 40 * s},
    };
    for (const Case& c : cases) {
        const AxisFrame frame(c.axis);
        const AxisPoint a = frame.toFrame(c.x, c.y);
        EXPECT_NEAR(a.r, c.r, 1e-12) << c.what;
        EXPECT_NEAR(a.z, c.z, 1e-12) << c.what;
        double x = 0, y = 0;
        frame.toSheet(c.r, c.z, x, y);
        EXPECT_NEAR(x, c.x, 1e-12) << c.what;
        EXPECT_NEAR(y, c.y, 1e-12) << c.what;
    }
    // The default frame is the figure's own coordinates, signed zeros too.
    const AxisPoint zero = AxisFrame(Axis{}).toFrame(-0.0, 7.25);
    EXPECT_TRUE(std::signbit(zero.r));
    EXPECT_EQ(zero.z, 7.25);
    // Vertical and horizontal lines through two points take their plain form.
    EXPECT_TRUE(sameAxis(axisThrough(0, -3, 0, 9), Axis{}));
    EXPECT_TRUE(sameAxis(axisThrough(12, 0, -8, 0), horizontalAxis(0)));
    EXPECT_TRUE(isDefaultAxis(verticalAxis(0)));
    EXPECT_FALSE(isUsableAxis(Axis{3, 4, 0, 0}));
    EXPECT_FALSE(isUsableAxis(Axis{3, INFINITY, 0, 1}));
}

// ---- the figure file ---------------------------------------------------------

const std::string kTriangle = "3\r\n100,50,1\r\n100,-50,1\r\n40,-50,0\r\n";

Profile triangleAbout(const Axis& axis) {
    Profile p = profileOf({{100, 50, 1}, {100, -50, 1}, {40, -50, 0}});
    p.axis = axis;
    return p;
}

TEST(AxisInTheFigureFile, IsOneLineAfterTheVerticesThatOlderReadersNeverReach) {
    EXPECT_EQ(figureFileText(triangleAbout(Axis{})), kTriangle);  // the default: nothing added
    const struct {
        Axis axis;
        const char* line;
    } cases[] = {
        {horizontalAxis(-10), "AXIS,0,-10,-1,0\r\n"},
        {verticalAxis(40), "AXIS,40,0,0,1\r\n"},
        {axisThrough(0, 0, 10, 10), "AXIS,0,0,10,10\r\n"},
        {Axis{.5f, -1.5E-08f, 1e7f, -3}, "AXIS,.5,-1.5E-08,1E+07,-3\r\n"},
    };
    for (const auto& c : cases) {
        const std::string text = figureFileText(triangleAbout(c.axis));
        EXPECT_EQ(text, kTriangle + c.line);
        Profile back = triangleAbout(verticalAxis(99));
        ASSERT_EQ(parseFigureText(text, back), FileError::None) << text;
        EXPECT_TRUE(sameAxis(back.axis, c.axis)) << text;
        EXPECT_EQ(back.vertexX[3], 40);
        // A reader that takes the count's lines and stops sees today's figure.
        Profile counted;
        ASSERT_EQ(parseFigureText(text.substr(0, kTriangle.size()), counted), FileError::None);
        EXPECT_EQ(figureFileText(counted), kTriangle);
    }
}

TEST(AxisInTheFigureFile, IsReadInAnyCaseAmongOtherLinesAndDefaultsWithoutOne) {
    const struct {
        const char* rest;  // after the triangle's lines
        Axis axis;
    } cases[] = {
        {"", Axis{}},
        {"\r\n\r\n", Axis{}},
        {"NOTE,1,2\r\n", Axis{}},
        {"axis,0,-10,-1,0", horizontalAxis(-10)},
        {"  Axis , 1 , 2 , 3 , 4 \n", Axis{1, 2, 3, 4}},
        {"NOTE,1,2\r\nAXIS,0,0,1,1\r\nAXIS,5,5,0,1\r\n", Axis{0, 0, 1, 1}},  // the first counts
        {"\x1a"
         "AXIS,0,0,1,1\r\n",
         Axis{}},  // CTRL-Z ends the data
    };
    for (const auto& c : cases) {
        Profile p = triangleAbout(verticalAxis(99));  // never kept from before
        ASSERT_EQ(parseFigureText(kTriangle + c.rest, p), FileError::None) << c.rest;
        EXPECT_TRUE(sameAxis(p.axis, c.axis)) << c.rest;
    }
}

TEST(AxisInTheFigureFile, ThatIsNoLineRefusesTheFile) {
    const struct {
        const char* rest;
        FileError error;
    } cases[] = {
        {"AXIS,1,2,0,0\r\n", FileError::BadAxis},   {"AXIS,1,2,0,-0\r\n", FileError::BadAxis},
        {"AXIS,1,2,x,4\r\n", FileError::NotNumber}, {"AXIS,1,2,1E+39,4\r\n", FileError::NumberTooLarge},
        {"AXIS 1,2,3,4\r\n", FileError::NotNumber}, {"AXIS,1,2\r\n3,4\r\n", FileError::ReadPastEnd},
    };
    for (const auto& c : cases) {
        Profile p;
        EXPECT_EQ(parseFigureText(kTriangle + c.rest, p), c.error) << c.rest;
    }
    EXPECT_NE(errorMessage(FileError::BadAxis), errorMessage(FileError::NotNumber));
}

// ---- the solid through the axis -----------------------------------------------

TEST(SolidAboutTheAxis, MeasuresThePiecesInTheAxisFrame) {
    // A rectangle 30 long (x from 10 to 40) and 20 high (y from 0 to 20),
    // drawn closed, and its top edge alone (open, closed by discs).
    const std::vector<Vertex> rectangle = {{10, 0, 1}, {40, 0, 1}, {40, 20, 1}, {10, 20, 1}, {10, 0, 0}};
    const std::vector<Vertex> topEdge = {{10, 20, 1}, {40, 20, 0}};
    const struct {
        const char* what;
        std::vector<Vertex> vertices;
        Axis axis;
        double volume;
    } cases[] = {
        {"about the default axis: washer radii 10, 40, height 20", rectangle, Axis{}, pi * (1600 - 100) * 20},
        {"about the x-axis: cylinder r 20, length 30", rectangle, horizontalAxis(0), pi * 400 * 30},
        {"the top edge about the x-axis, closed by discs", topEdge, horizontalAxis(0), pi * 400 * 30},
        {"about y = -10: washer radii 10, 30, length 30", rectangle, horizontalAxis(-10), pi * (900 - 100) * 30},
        {"about x = 50: washer radii 10, 40, height 20", rectangle, verticalAxis(50), pi * (1600 - 100) * 20},
        // Pappus: area 100, centroid (35, 5) at distance |35 - 5| / sqrt 2
        // from y = x.
        {"a square about y = x",
         {{30, 0, 1}, {40, 0, 1}, {40, 10, 1}, {30, 10, 1}, {30, 0, 0}},
         axisThrough(0, 0, 1, 1),
         100 * 2 * pi * 30 / std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        Profile p = profileOf(c.vertices);
        p.axis = c.axis;
        const SolidMeasure m = measureSolid(p);
        ASSERT_EQ(m.pieces.size(), 1u) << c.what;
        EXPECT_FALSE(m.anyCrossesAxis) << c.what;
        EXPECT_NEAR(m.volume, c.volume, 1e-12 * c.volume) << c.what;
    }
    // An open piece crossing the chosen axis is still refused.
    Profile crossing = profileOf({{10, -5, 1}, {40, 5, 0}});
    crossing.axis = horizontalAxis(0);
    EXPECT_TRUE(measureSolid(crossing).anyCrossesAxis);
}

// ---- kept with the figure --------------------------------------------------------

// An axis choice is an edit like any other: undo keeps a state that differs
// in it alone.
TEST(AxisWithTheFigure, CountsInTheEditState) {
    EditState a, b;
    b.profile.axis = horizontalAxis(0);
    EXPECT_FALSE(sameEditState(a, b));
    b.profile.axis = Axis{};
    EXPECT_TRUE(sameEditState(a, b));
}

TEST(AxisWithTheFigure, ComesBackFromAStartFigureASaveAndTheLastDrawing) {
    const std::string figure = kTriangle + "AXIS,0,-10,-1,0\r\n";
    char pattern[] = "/tmp/rokuro-axis-state-XXXXXX";
    const fs::path home = mkdtemp(pattern);
    setenv("XDG_STATE_HOME", home.c_str(), 1);

    // Started with the figure (as a #fig= link is), saved under a name.
    harness::RunOptions options;
    options.files = {{"fig.qzt", figure}};
    options.extraArgs = {"--figure", "fig.qzt"};
    const harness::RunResult run = harness::runHeadless("key w\ntype AXIS\nkey Enter\nkey BS\n", options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.file("AXIS.qzt"), figure);
    EXPECT_EQ(run.state.array("axis"), (std::vector<double>{0, -10, -1, 0}));

    // The last drawing, kept after the vertex was deleted, holds it too.
    std::ifstream in(home / "rokuro" / "last.qzt", std::ios::binary);
    const std::string last((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(last, "2\r\n100,50,1\r\n100,-50,1\r\nAXIS,0,-10,-1,0\r\n");
    harness::RunOptions again;
    again.extraArgs = {"--last"};
    const harness::RunResult resumed = harness::runHeadless("", again);
    ASSERT_EQ(resumed.status, 0) << resumed.stderrText;
    EXPECT_EQ(resumed.state.array("axis"), (std::vector<double>{0, -10, -1, 0}));
    EXPECT_EQ(resumed.state.number("pointCount"), 2);

    unsetenv("XDG_STATE_HOME");
    fs::remove_all(home);
}

}  // namespace

// ---- choosing it: [L] ----------------------------------------------------------

namespace {

const std::string kVase = "5\r\n20,40,1\r\n70,60,1\r\n120,30,1\r\n170,50,1\r\n220,40,0\r\n";

harness::RunResult withVase(const std::string& script) {
    harness::RunOptions options;
    options.files = {{"vase.qzt", kVase}};
    options.extraArgs = {"--figure", "vase.qzt"};
    return harness::runHeadless(script, options);
}

TEST(AxisDialog, ChoosesTypesOrPicksTheAxisAndTheLabelNamesIt) {
    const struct {
        const char* what;
        const char* script;  // after [L]
        std::vector<double> axis;
        const char* label;  // row 4, ending in column 40
    } cases[] = {
        {"the x-axis", "key x", {0, 0, -1, 0}, "回転軸：x軸"},
        {"y = k typed in cm", "key k\ntype -1\nkey Enter", {0, -10, -1, 0}, "回転軸：y＝－1"},
        {"x = h typed", "key H\ntype 2.5\nkey Enter", {25, 0, 0, 1}, "回転軸：x＝2.5"},
        {"a bad number is asked again", "key h\ntype x\nkey Enter\ntype 4\nkey Enter", {40, 0, 0, 1}, "回転軸：x＝4"},
        {"y = mx typed, b left out", "key p\ntype 1\nkey Enter\nkey Enter", {0, 0, 1, 1}, "回転軸：y＝x"},
        {"y = mx + b typed", "key p\ntype -.5\nkey Enter\ntype 3\nkey Enter", {0, 30, 1, -.5}, "回転軸：y＝－0.5x＋3"},
        // Picked on the sheet from the last vertex (220, 40): the grid is
        // shown, so the point snaps to it.
        {"y = k picked", "key k\nkey Enter\nkey Up\nkey Up\nkey Up\nkey Enter", {0, 40, -1, 0}, "回転軸：y＝4"},
        {"x = h clicked", "key h\nkey Enter\nclick 246 150", {70, 0, 0, 1}, "回転軸：x＝7"},
        {"two points", "key p\nkey Enter\nkey Enter\nclick 150 250", {220, 40, -50, -90}, "回転軸：y＝1.8x－35.6"},
        {"ESC gives up", "key k\nkey Enter\nkey ESC", {0, 0, 0, 1}, "回転軸"},
        {"[Q] closes", "key q", {0, 0, 0, 1}, "回転軸"},
        {"the y-axis again", "key x\nkey l\nidle 1\nkey y", {0, 0, 0, 1}, "回転軸"},
    };
    for (const auto& c : cases) {
        const harness::RunResult run = withVase(std::string("key l\nidle 1\n") + c.script + "\nidle 1\n");
        ASSERT_EQ(run.status, 0) << c.what << run.stderrText;
        EXPECT_EQ(run.state.array("axis"), c.axis) << c.what;
        // The hint page begins in column 42.
        const std::string row = run.row(4);
        EXPECT_NE(row.find(std::string(" ") + c.label + " ③"), std::string::npos) << c.what << ": " << row;
    }
}

TEST(AxisDialog, IsAnEditThatUndoAndRedoTakeBack) {
    const harness::RunResult run =
        withVase("key l\nidle 1\nkey x\nstate chosen.json\nkey u\nstate undone.json\nkey j\nstate redone.json\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.stateFile("chosen.json").array("axis"), (std::vector<double>{0, 0, -1, 0}));
    EXPECT_EQ(run.stateFile("undone.json").array("axis"), (std::vector<double>{0, 0, 0, 1}));
    EXPECT_EQ(run.stateFile("redone.json").array("axis"), (std::vector<double>{0, 0, -1, 0}));
}

// About the x axis the slabs stand along x: the slice table writes its
// integral in x, as the [N] page does.
TEST(SliceTableAboutTheAxis, WritesTheIntegralAlongTheAxis) {
    const harness::RunResult run = withVase("key l\nidle 1\nkey x\nidle 1\nkey n\nidle 1\nkey t\nidle 1\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string row = run.row(3);
    EXPECT_NE(row.find("V = π∫{f(x)}^2 dx ≒ Σπ f(x_k)^2 Δx"), std::string::npos) << row;
}

}  // namespace

// ---- the commands --------------------------------------------------------------

namespace {

// The total volume of `rokuro measure --json`, in cm^3.
double totalVolume(const std::string& json) {
    const std::size_t total = json.find("\"total\"");
    const std::size_t at = json.find("\"volume_cm3\": ", total);
    return at == std::string::npos ? -1 : std::atof(json.c_str() + at + 14);
}

class AxisCommands : public Scratch {};

TEST_F(AxisCommands, TakeTheAxisFromTheFileOrFromTheOption) {
    // The rectangle x 10..40, y 0..20 (dots), once as drawn and once with
    // the x-axis kept in the file.
    const std::string rectangle = "5\r\n10,0,1\r\n40,0,1\r\n40,20,1\r\n10,20,1\r\n10,0,0\r\n";
    write("rect.qzt", rectangle);
    write("rect-x.qzt", rectangle + "AXIS,0,0,-1,0\r\n");
    const struct {
        const char* figure;
        std::vector<std::string> axis;
        double mm3;
    } cases[] = {
        {"rect.qzt", {}, pi * (1600 - 100) * 20},
        {"rect-x.qzt", {}, pi * 400 * 30},
        {"rect-x.qzt", {"--axis", "y"}, pi * (1600 - 100) * 20},
        {"rect.qzt", {"--axis", "x"}, pi * 400 * 30},
        {"rect.qzt", {"--axis", "y=-1"}, pi * (900 - 100) * 30},
        {"rect.qzt", {"--axis", "y=3.5"}, pi * (35 * 35 - 15 * 15) * 30},
        {"rect.qzt", {"--axis", "x=5"}, pi * (1600 - 100) * 20},
        // A line through (0, -1) and (1, -1) in cm is y = -1 again.
        {"rect.qzt", {"--axis", "0,-1,1,-1"}, pi * (900 - 100) * 30},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"measure", path(c.figure), "--json"};
        args.insert(args.end(), c.axis.begin(), c.axis.end());
        const Outcome o = command(args);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_NEAR(totalVolume(o.out), c.mm3 / 1000, 1e-12 * c.mm3 / 1000) << c.figure << " " << args.back();
    }
    for (const char* bad : {"z", "y=", "x=1cm", "y=nan", "1,2,3", "1,2,1,2", "1,2,3,4,5", ""}) {
        for (const char* subcommand : {"measure", "slices"}) {
            const Outcome o = command({subcommand, path("rect.qzt"), "--axis", bad});
            EXPECT_EQ(o.status, 2) << bad;
            EXPECT_EQ(o.err, std::string("rokuro: ") + subcommand +
                                 ": --axis must be x, y, y=K, x=H or X1,Y1,X2,Y2 (cm), not '" + bad + "'\n");
        }
    }
}

}  // namespace

// ---- capacity: the vessel stood on its axis, open end up ---------------------------

namespace {

TEST(CapacityAboutTheAxis, StandsTheVesselWithItsOpenEndUp) {
    // A cup lying along the x-axis: its bottom on the axis at one end, its
    // rim 80 further along, radius 30: it holds pi 30^2 80 either way round.
    const double full = pi * 30 * 30 * 80;
    const std::vector<Vertex> openLeft = {{20, 0, 1}, {20, 30, 1}, {100, 30, 0}};
    const std::vector<Vertex> openRight = {{100, 0, 1}, {100, 30, 1}, {20, 30, 0}};
    for (const auto& cup : {openLeft, openRight}) {
        Profile p = profileOf(cup);
        p.axis = horizontalAxis(0);
        const VesselCapacity c = uprightCapacity(measureSolid(p).pieces[0], p.axis);
        ASSERT_TRUE(c.holds);
        EXPECT_NEAR(c.capacity, full, 1e-12 * full);
    }
    // About the default axis the sheet's up stays up: a cup drawn upside
    // down holds nothing, as always.
    const Profile upsideDown = profileOf({{0, 50, 1}, {30, 50, 1}, {30, -30, 0}});
    EXPECT_FALSE(uprightCapacity(measureSolid(upsideDown).pieces[0], Axis{}).holds);
}

}  // namespace

// ---- the pictures about other axes, pinned -------------------------------------------

namespace {

// y = x^2 / 400 from x = 0 to 200 (dots) about the x-axis: a bowl lying
// along the screen.
std::string parabolaAboutX() {
    std::string text = "11\r\n";
    for (int i = 0; i <= 10; ++i)
        text +=
            std::to_string(20 * i) + "," + std::to_string(20 * i * 20 * i / 400) + "," + (i < 10 ? "1" : "0") + "\r\n";
    return text + "AXIS,0,0,-1,0\r\n";
}

const struct {
    const char* name;
    std::string figure;
} kAxisFigures[] = {
    {"axis-x", parabolaAboutX()},
    {"axis-yk", "4\r\n40,20,1\r\n80,60,1\r\n160,60,1\r\n200,20,0\r\nAXIS,0,-20,-1,0\r\n"},
    {"axis-yx", "4\r\n60,0,1\r\n140,0,1\r\n140,50,1\r\n60,0,0\r\nAXIS,0,0,10,10\r\n"},
    // A closed piece across the default axis, turned as its fold: a base of
    // radius 60, a body of 40 and, above the near part, a tube 20 to 40.
    {"axis-fold",
     "9\r\n-40,-40,1\r\n60,-40,1\r\n60,-20,1\r\n20,-20,1\r\n20,30,1\r\n-20,30,1\r\n-20,60,1\r\n"
     "-40,60,1\r\n-40,-40,0\r\n"},
};

const struct {
    const char* name;
    const char* script;
} kAxisScreens[] = {
    {"drawing", ""},
    {"animation", "key z\nidle 120\nkey s\nidle 1\n"},
    {"shaded", "key t\nidle 1\n"},
    {"slices", "key n\nidle 1\n"},
    {"cutaway", "key s\nidle 1\n"},
};

}  // namespace

TEST(PinnedScreens, AboutOtherAxes) {
    for (const auto& f : kAxisFigures) {
        for (const auto& s : kAxisScreens) {
            const std::string name = std::string(f.name) + "-" + s.name;
            SCOPED_TRACE(name);
            harness::RunOptions options;
            options.files = {{"fig.qzt", f.figure}};
            options.extraArgs = {"--figure", "fig.qzt"};
            const std::string png = harness::outputDir() + "/" + name + ".png";
            const harness::RunResult run =
                harness::runHeadless(std::string(s.script) + "screen " + png + "\n", options);
            ASSERT_EQ(run.status, 0) << run.stderrText;
            EXPECT_TRUE(harness::matchesPinned(png, name));
        }
    }
    // The dialog, over the drawing screen.
    const std::string png = harness::outputDir() + "/axis-dialog.png";
    harness::RunOptions options;
    options.files = {{"fig.qzt", kAxisFigures[1].figure}};
    options.extraArgs = {"--figure", "fig.qzt"};
    const harness::RunResult run = harness::runHeadless("key l\nidle 1\nscreen " + png + "\n", options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_TRUE(harness::matchesPinned(png, "axis-dialog"));
}

// The formula dialog on the drawing screen: typing a problem, its messages,
// the figure it makes, undo, saving and loading, and an edit of a vertex.

#include <gtest/gtest.h>

#include <string>

#include "tests/harness.h"

namespace {

TEST(FormulaDialog, MakesTheFigureAndSaysWhatIsWrong) {
    // A typo first: the message names the place and the dialog stays.
    harness::RunResult run = harness::runHeadless(
        "key Q\nkey 2\ntype sqrt(x\nkey Enter\nkey 5\ntype 4\nkey Enter\nkey Enter\ntext typo.txt\n"
        "key 2\ntype √x\nkey Enter\nkey Enter\nstate made.json\ntext made.txt\nkey U\nstate undone.json\nkey J\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const auto typo = run.textFile("typo.txt");
    EXPECT_EQ(harness::trimmed(typo[20]), " 5文字目：閉じかっこがありません");
    EXPECT_EQ(harness::trimmed(typo[5]), " 式          [2]     y = sqrt(x");
    const harness::State made = run.stateFile("made.json");
    EXPECT_EQ(made.number("pointCount"), 500);
    EXPECT_EQ(made.text("figureFormula"), "FORMULA|curve|√x||0|4|x|");
    // The message row says what editing it would do.
    EXPECT_EQ(harness::trimmed(run.textFile("made.txt")[20]), "頂点を変えると描いた図形になります");
    // Undo takes the figure and its formula away together; redo brings both.
    EXPECT_EQ(run.stateFile("undone.json").number("pointCount"), 0);
    EXPECT_EQ(run.stateFile("undone.json").text("figureFormula"), "");
    EXPECT_EQ(run.state.text("figureFormula"), "FORMULA|curve|√x||0|4|x|");
}

TEST(FormulaDialog, SavedWithTheFigureAndDroppedByAnEdit) {
    // Two curves about y = 2, saved; a vertex deleted makes it a drawn figure
    // (undo brings the formula back); loading the file brings it back too.
    harness::RunResult run = harness::runHeadless(
        "key Q\nkey 1\nkey 2\ntype x\nkey Enter\nkey 3\ntype x^2\nkey Enter\nkey 5\ntype 1\nkey Enter\n"
        "key 6\ntype y=2\nkey Enter\nkey Enter\nstate made.json\ntext made.txt\n"
        "key W\ntype WASHER\nkey Enter\n"
        "key BS\nstate edited.json\ntext edited.txt\nkey U\nstate undone.json\n"
        "key @\nkey R\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string line = "FORMULA|between|x|x^2|0|1|y=2|";
    EXPECT_EQ(run.stateFile("made.json").text("figureFormula"), line);
    // It lies on the sheet as drawn in the textbook, about its own axis, named
    // in the formula's units: 50 dots a unit, x in [0, 1] about the sheet's
    // middle (x = 0 at 175 dots from its right edge), y = 2 on its centre
    // line (the solid, y from 0 to 4, centred on the sheet).
    const harness::State made = run.stateFile("made.json");
    EXPECT_EQ(made.array("axis"), (std::vector<double>{0, 0, -1, 0}));
    EXPECT_EQ(made.array("vertexX")[1], 175);
    EXPECT_EQ(made.array("vertexY")[1], -100);
    EXPECT_NE(run.textFile("made.txt")[3].find("回転軸：y＝2"), std::string::npos) << run.textFile("made.txt")[3];
    const std::string file = run.file("WASHER.qzt");
    EXPECT_NE(file.find("\r\n" + line + "\r\n"), std::string::npos);
    EXPECT_EQ(run.stateFile("edited.json").text("figureFormula"), "");
    EXPECT_EQ(harness::trimmed(run.textFile("edited.txt")[20]), "式の図形は描いた図形になりました");
    EXPECT_EQ(run.stateFile("undone.json").text("figureFormula"), line);

    // The file handed over at start (a link, --last) brings the formula;
    // the same vertices with a formula they do not come from do not.
    harness::RunOptions options;
    options.files["W.QZT"] = file;
    options.extraArgs = {"--figure", "W.QZT"};
    EXPECT_EQ(harness::runHeadless("", options).state.text("figureFormula"), line);
    std::string other = file;
    other.replace(other.find("|x^2|"), 5, "|x^3|");
    options.files["W.QZT"] = other;
    EXPECT_EQ(harness::runHeadless("", options).state.text("figureFormula"), "");
}

TEST(FormulaDialog, ReturnsWithNothingChanged) {
    harness::RunResult run = harness::runHeadless(
        "move 100 100\nkey Enter\nmove 120 140\nkey Enter\nstate before.json\nkey q\nkey 2\ntype x^3\nkey Enter\n"
        "key B\nstate after.json\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.globals("before.json"), run.globals("after.json"));
}

// A formula figure's pages count in its units and show its exact volume;
// a figure drawn on whole dots shows its volume as k pi.
TEST(FormulaDialog, PagesCountInTheFormulasUnits) {
    harness::RunResult run = harness::runHeadless(
        "key Q\nkey Enter\nkey I\ntext measure.txt\nkey B\nkey S\ntext cutaway.txt\nkey B\n"
        "key N\ntext slices.txt\nkey B\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const auto measure = run.textFile("measure.txt");
    EXPECT_EQ(harness::trimmed(measure[2]), " y = x^2  (0 ≦ x ≦ 2)  x軸のまわり  1 単位＝20 ドット");
    EXPECT_EQ(measure[3].find(" 式から V＝32π/5 ≒ 20.1062"), 0u) << measure[3];
    EXPECT_NE(measure[5].find("立方単位"), std::string::npos) << measure[5];
    EXPECT_NE(run.textFile("cutaway.txt")[20].find("立方単位"), std::string::npos);
    const auto slices = run.textFile("slices.txt");
    EXPECT_EQ(harness::trimmed(slices[2]), " V = π∫_{0}^{2} r(x)^2 dx");
    EXPECT_EQ(slices[21].find(" V_N＝19.0704立方単位　式から V＝32π/5 ≒ 20.1062"), 0u) << slices[21];

    // A cylinder of radius 2 cm and height 30 cm drawn on whole dots.
    harness::RunOptions options;
    options.files["CYL.QZT"] = "4\r\n0,150,1\r\n20,150,1\r\n20,-150,1\r\n0,-150,0\r\n";
    options.extraArgs = {"--figure", "CYL.QZT"};
    const harness::RunResult cylinder = harness::runHeadless("key I\ntext measure.txt\nkey B\n", options);
    EXPECT_EQ(harness::trimmed(cylinder.textFile("measure.txt")[3]), " V＝120π 立方cm ≒ 376.99");
}

}  // namespace

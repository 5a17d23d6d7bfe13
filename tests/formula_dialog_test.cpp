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
        "key 2\ntype √x\nkey Enter\nkey Enter\nstate made.json\nkey U\nstate undone.json\nkey J\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const auto typo = run.textFile("typo.txt");
    EXPECT_EQ(harness::trimmed(typo[20]), " 5文字目：閉じかっこがありません");
    EXPECT_EQ(harness::trimmed(typo[5]), " 式          [2]     y = sqrt(x");
    const harness::State made = run.stateFile("made.json");
    EXPECT_EQ(made.number("pointCount"), 500);
    EXPECT_EQ(made.text("figureFormula"), "FORMULA|curve|√x||0|4|x|");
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
        "key 6\ntype y=2\nkey Enter\nkey Enter\nstate made.json\n"
        "key W\ntype WASHER\nkey Enter\n"
        "key BS\nstate edited.json\ntext edited.txt\nkey U\nstate undone.json\n"
        "key @\nkey R\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string line = "FORMULA|between|x|x^2|0|1|y=2|";
    EXPECT_EQ(run.stateFile("made.json").text("figureFormula"), line);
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

}  // namespace

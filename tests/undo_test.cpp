// Undo and redo of every edit, and the last drawing kept outside the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/window/keymap.h"
#include "core/last_drawing.h"
#include "core/program.h"
#include "platform/dos/dosfs.h"
#include "state/globals.h"
#include "state/history.h"
#include "tests/harness.h"
#include "tests/state_home.h"

namespace fs = std::filesystem;

namespace {

// ---- the history on its own ---------------------------------------------------

EditState withVertices(int n) {
    // Slots run from 1 to n and vertexX[0] keeps its default. Two states built with different n
    // differ in both pointCount and vertexX, so one call names a distinct state the tests can
    // recognise later.
    EditState s;
    s.profile.pointCount = static_cast<float>(n);
    for (int i = 1; i <= n; ++i) s.profile.vertexX[i] = static_cast<float>(i);
    return s;
}

// record() takes the state before an edit; undo() and redo() take the present state, return the
// one to go to and keep the one handed in for the way back. Recorded 0 and 1, now at 2: undo(2)
// gives 1, undo(1) gives 0, and the handed-in 2 and 1 are what redo later returns.
TEST(EditHistory, UndoesInReverseOrderAndRedoesWhatWasUndone) {
    EditHistory h;
    // With nothing recorded both calls return an empty optional, so a caller has to test the
    // result before using it.
    EXPECT_FALSE(h.undo(withVertices(0)));
    EXPECT_FALSE(h.redo(withVertices(0)));
    h.record(withVertices(0));
    h.record(withVertices(1));
    // Now at 2 vertices.
    auto back = h.undo(withVertices(2));
    ASSERT_TRUE(back);
    EXPECT_TRUE(sameEditState(*back, withVertices(1)));
    back = h.undo(*back);
    ASSERT_TRUE(back);
    EXPECT_TRUE(sameEditState(*back, withVertices(0)));
    EXPECT_FALSE(h.undo(*back));
    // Both states passed to the successful undos are waiting here. The refused third undo added
    // nothing, or this would be 3.
    EXPECT_EQ(h.redoCount(), 2u);
    auto again = h.redo(*back);
    ASSERT_TRUE(again);
    EXPECT_TRUE(sameEditState(*again, withVertices(1)));
    again = h.redo(*again);
    ASSERT_TRUE(again);
    EXPECT_TRUE(sameEditState(*again, withVertices(2)));
    EXPECT_FALSE(h.redo(*again));
}

// After the undo from 2, one state is left to undo and 2 waits for redo. Recording 1 as the start
// of a new edit drops that 2, because it no longer follows from the present drawing, and leaves 0
// and 1 to undo.
TEST(EditHistory, ANewEditEmptiesRedo) {
    EditHistory h;
    h.record(withVertices(0));
    h.record(withVertices(1));
    ASSERT_TRUE(h.undo(withVertices(2)));
    h.record(withVertices(1));
    EXPECT_EQ(h.redoCount(), 0u);
    EXPECT_FALSE(h.redo(withVertices(5)));
    EXPECT_EQ(h.undoCount(), 2u);
}

TEST(EditHistory, KeepsTheLastHundredEditsAndForgetsTheOneBefore) {
    EditHistory h;
    // The states recorded are 0 to 100, one more than the history holds, so the state with 0
    // vertices falls out and 1 becomes the oldest.
    for (int n = 0; n <= 100; ++n) h.record(withVertices(n));  // 101 edits, ending at 101 vertices
    EditState s = withVertices(101);
    for (int n = 100; n >= 1; --n) {
        auto back = h.undo(s);
        ASSERT_TRUE(back) << n;
        // Starting from 101 the undos give 100, 99 and so on down to 1, each result being handed
        // in as the present state of the next call.
        EXPECT_EQ(back->profile.pointCount, n);
        s = *back;
    }
    // This refusal must leave the redo side alone: the loop below still expects all hundred
    // states, from 2 up to 101.
    EXPECT_FALSE(h.undo(s));  // the first edit is gone
    // Everything undone can be redone, the whole way.
    for (int n = 2; n <= 101; ++n) {
        auto again = h.redo(s);
        ASSERT_TRUE(again) << n;
        EXPECT_EQ(again->profile.pointCount, n);
        s = *again;
    }
    EXPECT_FALSE(h.redo(s));
}

// Comparing floats with == would fail here in both directions: NAN is unequal to itself, though
// the state is unchanged, and -0.0f equals 0, though the bits differ. Comparing the stored bits
// gets both right.
TEST(EditHistory, StatesCompareBitForBit) {
    EditState a = withVertices(2), b = a;
    EXPECT_TRUE(sameEditState(a, b));
    a.profile.vertexY[2] = NAN;
    b.profile.vertexY[2] = NAN;
    EXPECT_TRUE(sameEditState(a, b));  // a value that is no number is still the same value
    b.profile.vertexY[2] = 0;
    a.profile.vertexY[2] = -0.0f;
    EXPECT_FALSE(sameEditState(a, b));
    // Copying b back removes the previous difference, so the next check rests on the one field
    // changed after it.
    a = b;
    a.profile.linkFlag[400] = 1;  // beyond pointCount still counts: a later load may show it
    EXPECT_FALSE(sameEditState(a, b));
    a = b;
    a.dataName = "FIG";
    EXPECT_FALSE(sameEditState(a, b));
}

// The history is written to text, read into a second one, and walked to both ends. The values are
// chosen to break a decimal or plain text format: NAN, negative zero, a subnormal, bytes above
// 0x7f, a blank inside a name and the last array slot.
TEST(EditHistory, CarriedAsTextComesBackBitForBit) {
    EditHistory h, back;
    EditState odd = withVertices(3);
    odd.profile.vertexY[2] = NAN;
    odd.profile.vertexX[3] = -0.0f;
    odd.profile.linkFlag[kMaxPoints] = 1;  // the array's last value
    odd.profile.axis = horizontalAxis(-12.5f);
    odd.cursorX = 1e-40f;         // subnormal
    odd.dataName = "\x8c\x60 A";  // CP932 bytes and a blank
    odd.figureFormula = "y=x^2";
    h.record(withVertices(0));
    h.record(odd);
    h.record(withVertices(4));
    // This leaves the state with no vertices and the odd one to undo, and the state with 5
    // vertices to redo, so the text has to carry both sides and their order.
    ASSERT_TRUE(h.undo(withVertices(5)));  // one state to redo
    const std::string text = carriedText("\x83\x65\x83\x58\x83\x67", h);
    // The name given above has bytes outside ASCII, yet the text keeps to lower case letters,
    // digits, hyphen and blank, because names are written as hex.
    EXPECT_EQ(text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz- "), std::string::npos) << text;
    std::string name;
    ASSERT_TRUE(readCarriedText(text, name, back)) << text;
    EXPECT_EQ(name, "\x83\x65\x83\x58\x83\x67");
    ASSERT_EQ(back.undoCount(), 2u);
    ASSERT_EQ(back.redoCount(), 1u);
    // Redoing from 4 returns 5 and puts 4 on top of the undo side, which is why two undos are
    // needed below before the odd state appears.
    auto again = back.redo(withVertices(4));
    ASSERT_TRUE(again);
    EXPECT_TRUE(sameEditState(*again, withVertices(5)));
    auto s = back.undo(*again);
    s = back.undo(*s);
    ASSERT_TRUE(s);
    EXPECT_TRUE(sameEditState(*s, odd));
    s = back.undo(*s);
    ASSERT_TRUE(s);
    EXPECT_TRUE(sameEditState(*s, withVertices(0)));
    EXPECT_FALSE(back.undo(*s));

    // A lone hyphen stands for an empty name, so the text has a first word even then. The history
    // read into still holds redo states from the steps above; the zero count shows that reading
    // replaces them and does not add to them.
    ASSERT_TRUE(readCarriedText("- " + EditHistory().text(), name, back));
    EXPECT_EQ(name, "");
    EXPECT_EQ(back.undoCount() + back.redoCount(), 0u);
}

TEST(EditHistory, AnythingElseCarriedIsRefusedWhole) {
    EditHistory h;
    h.record(withVertices(2));
    // The accepted form is the name in hex, one blank, then the history's own text. Several cases
    // below keep the part after the first blank and spoil only the name or the separator, so that
    // a refusal can be put down to that one change.
    const std::string good = carriedText("FIG", h);
    std::string upper = carriedText("\xab", h);
    upper.replace(0, 2, "AB");  // hex is written lower case only
    // The limit of 200 lets this history hold 101 states, one above the default, so its text is
    // well formed and is refused for its length alone.
    EditHistory many(200);
    for (int n = 0; n <= 100; ++n) many.record(withVertices(n));
    const std::string cases[] = {
        "",
        good.substr(0, good.size() - 1),  // cut short
        good + " 0",                      // more than it says
        good + " ",
        "464947  " + good.substr(good.find(' ') + 1),  // two blanks
        upper,
        "46494 " + good.substr(good.find(' ') + 1),  // half a byte of name
        "FIG " + good.substr(good.find(' ') + 1),
        "- rokuro-history-2 0 0",
        "- rokuro-history-1 0",
        "- rokuro-history-1 0 1",            // a redo state promised, none there
        "- rokuro-history-1 0 00000000001",  // a count too long
        carriedText("", many),               // more states than a history keeps
    };
    for (const std::string& text : cases) {
        // Both outputs start with something in them. A refusal must empty them, so a caller never
        // goes on with an old name or a history read halfway.
        std::string name = "X";
        EditHistory back;
        back.record(withVertices(1));
        EXPECT_FALSE(readCarriedText(text, name, back)) << text.substr(0, 80);
        EXPECT_EQ(name, "");
        EXPECT_EQ(back.undoCount() + back.redoCount(), 0u) << text.substr(0, 80);
    }
}

// ---- undo and redo in the program -----------------------------------------------

const std::string kFig = "3\r\n100,50,1\r\n100,-50,1\r\n40,-50,0\r\n";
// The first line is the number of vertices, followed by x, y and link flag for each one. A flag of
// 1 joins a vertex to the next, so this figure is a single segment from (10, 10) to (20, 20).
const std::string kOther = "2\r\n10,10,1\r\n20,20,0\r\n";
// In the browser: 2 is the parent directory, 3 FIG, 4 OTHER.
const std::string kLoadFig = "key r\ntype 3\nkey Enter\n";
// OTHER is entry 4 only when FIG is listed before it, so a run using this must be given both
// files.
const std::string kLoadOther = "key r\ntype 4\nkey Enter\n";
// Enter sets a vertex at the cursor, which starts at (0, 0). Left adds 1 to x and Up adds 1 to y,
// so the second vertex is at (3, 1). Expected values further down are worked out from this.
const std::string kTwoVertices = "key Enter\nkey Left\nkey Left\nkey Left\nkey Up\nkey Enter\n";

// Each case brings the program to a starting state, makes one edit, then undoes and redoes it,
// with the state written out between the steps. A new kind of edit can be covered by adding a row.
TEST(Undo, EveryEditComesBackExactlyAndIsRedoneExactly) {
    const struct {
        const char* what;
        std::string setup;
        std::string edit;
    } cases[] = {
        {"vertex by key", kTwoVertices, "key Left\nkey Down\nkey Enter\n"},
        {"vertex by click", kTwoVertices, "click 250 150\n"},
        {"first vertex", "", "key Left\nkey Enter\n"},
        {"vertex with [V] and [H] armed", kTwoVertices + "key v\nkey h\n", "key Left\nkey Down\nkey Enter\n"},
        {"[V] on an empty profile", "key v\n", "key Left\nkey Enter\n"},
        {"delete by BS", kTwoVertices, "key BS\n"},
        {"delete by a right click", kTwoVertices, "rclick 200 200\n"},
        {"delete the only vertex", "key x\nkey Enter\n", "key BS\n"},
        {"[@] of a loaded figure", kLoadFig, "key @\n"},
        {"[C]", kTwoVertices, "key c\n"},
        {"[X]", kTwoVertices + "key c\n", "key x\n"},
        {"[D] into 3", kTwoVertices, "key d\ntype 3\nkey Enter\n"},
        {"[R] over a drawing", kTwoVertices, kLoadFig},
        {"[R] over a loaded figure", kLoadFig, kLoadOther},
        {"[R] at the end of a cut figure", kTwoVertices + "key c\n", kLoadOther},
    };
    for (const auto& c : cases) {
        harness::RunOptions options;
        // Both figures are supplied to every case, even those that load nothing, so the entry
        // numbers in the browser are the same throughout.
        options.files = {{"FIG.qzt", kFig}, {"OTHER.qzt", kOther}};
        options.finalSnapshots = false;
        harness::RunResult run = harness::runHeadless(c.setup + "state before.json\n" + c.edit +
                                                          "state after.json\nkey u\nstate undone.json\nkey j\n"
                                                          "state redone.json\n",
                                                      options);
        ASSERT_EQ(run.status, 0) << c.what << run.stderrText;
        // Without this check an edit that did nothing could go unnoticed, as the case would then
        // be testing the undo of something in its setup.
        EXPECT_NE(run.file("before.json"), run.file("after.json")) << c.what;
        // The whole state files are compared, not chosen fields, so anything written there that
        // undo fails to restore makes the case fail.
        EXPECT_EQ(run.file("undone.json"), run.file("before.json")) << c.what;
        EXPECT_EQ(run.file("redone.json"), run.file("after.json")) << c.what;
    }
}

TEST(Undo, EraseAllThenUndoBringsBackTheWholeFigureAndItsName) {
    harness::RunOptions options;
    options.files = {{"FIG.qzt", kFig}};
    // The undo is typed as a capital U here; other tests use the small letter, Ctrl+Z and the kana
    // on the same key.
    harness::RunResult run = harness::runHeadless(kLoadFig + "key @\nkey U\n", options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.state.number("pointCount"), 3);
    // Index 0 is an unused slot; the figure's own x values begin at index 1.
    EXPECT_EQ(run.state.array("vertexX"), (std::vector<double>{0, 100, 100, 40}));
    EXPECT_EQ(run.state.text("dataName"), "FIG");
    // The main screen is redrawn with it: name, count, segments; the message
    // row says what happened.
    EXPECT_EQ(run.row(3).substr(0, 20), " データ名：FIG ");
    EXPECT_NE(run.row(5).find("3 points"), std::string::npos);
    // The axis is at screen column 320 and positive x runs to the left, so x = 100 falls on column
    // 220. Row 200 is y = 0, halfway along this vertical segment.
    EXPECT_EQ(run.plane.at(320 - 100, 200), 7);  // on the segment from (100, 50) to (100, -50)
    // Loading and erasing are two edits. Undoing the erase leaves the load, hence one more.
    EXPECT_EQ(run.row(21), "元に戻しました（あと 1 回）");
}

TEST(Undo, AfterLoadingBringsBackTheFigureBefore) {
    harness::RunOptions options;
    options.files = {{"FIG.qzt", kFig}, {"OTHER.qzt", kOther}};
    // ﾅ is the kana on the U key, so undo has to work when kana is typed. It takes back the second
    // load and leaves the first.
    harness::RunResult run = harness::runHeadless(kLoadFig + kLoadOther + "key ﾅ\n", options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.state.number("pointCount"), 3);
    EXPECT_EQ(run.state.text("dataName"), "FIG");
    EXPECT_EQ(run.row(3).substr(0, 20), " データ名：FIG ");
}

TEST(Undo, WhatIsNoEditIsNotUndone) {
    // Settings, the grid, saving, a browser left without loading, a refused
    // division and [C] when already cut are no steps: [U] undoes the vertex.
    harness::RunOptions options;
    options.files = {{"FIG.qzt", kFig}};
    harness::RunResult run =
        harness::runHeadless(kTwoVertices +
                                 "key g\nkey g\nkey f\nidle 1\nkey k\nidle 1\nkey q\nkey w\ntype A\nkey Enter\n"
                                 "key r\nkey Enter\nkey c\nkey c\nkey d\ntype 1\nkey Enter\nkey i\nkey b\nkey u\n",
                             options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    // Two vertices were recorded and one undo takes back the second. Had any of the keys between
    // counted as an edit, the count here would still be 2.
    EXPECT_EQ(run.state.number("pointCount"), 1);
    EXPECT_EQ(run.state.number("gridSpacing"), 40);  // settings stay
    EXPECT_EQ(run.state.number("linkPending"), 1);   // as after the first vertex
    EXPECT_EQ(run.state.text("dataName"), "A");      // saved since: the drawing before is in A too
    EXPECT_EQ(run.row(21), "元に戻しました（あと 1 回）");
}

TEST(Undo, NeverForgetsTheNameTheDrawingWasSavedUnderOrCameFrom) {
    // Load FIG, add a vertex, save as NEW: undoing the vertex keeps NEW (the
    // drawing before is in no other file), undoing the load brings back the
    // name before it; redo gives NEW back with the drawing.
    harness::RunOptions options;
    options.files = {{"FIG.qzt", kFig}};
    // Answering n to [W] turns down the name FIG and leads to the prompt where NEW is typed. The
    // last case answers y, which saves again under the name already held.
    const std::string saveAsNew = "key w\ntype n\nkey Enter\ntype NEW\nkey Enter\n";
    const struct {
        const char* what;
        std::string keys;
        const char* name;
    } cases[] = {
        {"after the save", "", "NEW"},
        {"the vertex undone", "key u\n", "NEW"},
        {"the load undone too", "key u\nkey u\n", ""},
        {"and redone", "key u\nkey u\nkey j\n", "NEW"},
        {"saved twice, then undone", "key Left\nkey Enter\nkey w\ntype y\nkey Enter\nkey u\nkey u\n", "NEW"},
    };
    // The history holds two edits in these cases, the load and the vertex, and three in the last,
    // which adds another vertex. In the redo case the figure from FIG returns, but with the name
    // NEW, since the save came after it was loaded.
    for (const auto& c : cases) {
        const harness::RunResult run =
            harness::runHeadless(kLoadFig + "key Left\nkey Enter\n" + saveAsNew + c.keys, options);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        EXPECT_EQ(run.state.text("dataName"), c.name) << c.what;
    }
}

TEST(Undo, ANewEditEmptiesRedoAndAnEmptyHistoryIsRefusedOnTheMessageRow) {
    const struct {
        const char* what;
        std::string script;
        const char* message;
        double points;
    } cases[] = {
        {"undo at start", "key u\n", "元に戻せる操作はありません", 0},
        {"redo at start, as Ctrl+Y", "key CtrlY\n", "やり直せる操作はありません", 0},
        {"redo after a new edit", kTwoVertices + "key CtrlZ\nkey Left\nkey Enter\nkey J\n",
         "やり直せる操作はありません", 2},
        {"redo as kana", kTwoVertices + "key u\nkey ﾏ\n", "やり直しました（あと 0 回）", 2},
    };
    // In the third case Ctrl+Z goes from 2 vertices to 1 and a new vertex makes 2 again, so J
    // finds nothing to redo. In the fourth, ﾏ is the kana on J and the second vertex returns.
    for (const auto& c : cases) {
        harness::RunResult run = harness::runHeadless(c.script);
        ASSERT_EQ(run.status, 0) << c.what << run.stderrText;
        EXPECT_EQ(run.row(21), c.message) << c.what;
        EXPECT_EQ(run.state.number("pointCount"), c.points) << c.what;
    }
}

TEST(Undo, ARefusalChangesNothingAndTheMessageGoesWithTheNextCommand) {
    // The refusal keeps the cursor where it was moved: the vertex lands there.
    harness::RunResult run = harness::runHeadless("key Left\nkey Left\nkey u\ntext refused.txt\nkey Enter\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    // textFile() counts screen rows from 0 and row() from 1, so index 20 here and row 21 below are
    // the same message row.
    EXPECT_EQ(run.textFile("refused.txt").at(20).find("元に戻せる操作はありません"), 0u);
    // The two Left keys before the refused undo put the cursor at x = 2, and that is where the
    // vertex lands.
    EXPECT_EQ(run.state.array("vertexX"), (std::vector<double>{0, 2}));
    EXPECT_EQ(run.row(21), "");
}

TEST(Undo, AHundredStepsAndNotOneMore) {
    // 101 vertices along the sheet's rows: the first is kept when the oldest
    // of 101 edits has been forgotten.
    std::string script;
    // The cursor moves before each Enter, Up and Left in turn, so no vertex falls on the one
    // before it.
    for (int i = 0; i < 101; ++i) script += i % 2 ? "key Left\nkey Enter\n" : "key Up\nkey Enter\n";
    std::string undos;
    for (int i = 0; i < 100; ++i) undos += "key u\n";
    // The snapshot is taken between the hundredth undo and the hundred and first, so that both the
    // last success and the refusal can be checked in one run.
    harness::RunResult run = harness::runHeadless(script + undos + "text hundred.txt\nstate hundred.json\nkey u\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    // The step from 0 vertices to 1 was the oldest of the 101 and is forgotten, so a hundred undos
    // go from 101 down to 1.
    EXPECT_EQ(run.stateFile("hundred.json").number("pointCount"), 1);
    EXPECT_EQ(run.textFile("hundred.txt").at(20).find("元に戻しました（あと 0 回）"), 0u);
    EXPECT_EQ(run.row(21), "元に戻せる操作はありません");
    EXPECT_EQ(run.state.number("pointCount"), 1);
}

TEST(WindowKeys, CtrlZUndoesCtrlYAndCtrlShiftZRedo) {
    using keymap::Modifiers;
    // With command set, the Command key takes the place of Ctrl and is not added to it; the case
    // holding both is built separately below.
    auto ctrl = [](bool shift, bool alt = false, bool command = false) {
        Modifiers m;
        m.ctrl = !command;
        m.gui = command;
        m.shift = shift;
        m.alt = alt;
        return m;
    };
    // Scan codes for letters follow one another from A, so a letter's code is A's plus its
    // distance in the alphabet, 24 for Y.
    const int z = keymap::kScanZ, y = keymap::kScanA + ('y' - 'a');
    const struct {
        int scan;
        Modifiers modifiers;
        // The expected text is the ASCII control character: 0x1a for Ctrl+Z and 0x19 for Ctrl+Y.
        // Ctrl+Shift+Z gives 0x19 too, so the program has one redo key to handle. An empty string
        // means the combination is not a control key here.
        const char* key;
    } cases[] = {
        {z, ctrl(false), "\x1a"},
        {z, ctrl(true), "\x19"},
        {y, ctrl(false), "\x19"},
        {y, ctrl(true), ""},
        {z, ctrl(false, true), ""},
        {z, ctrl(true, false, true), "\x19"},  // Command+Shift+Z on a Mac
        {z,
         [] {
             Modifiers both;
             both.ctrl = both.gui = true;
             return both;
         }(),
         ""},
        {z, {}, ""},
        {keymap::kScanA, ctrl(false), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(keymap::controlKey(c.scan, c.modifiers), c.key) << c.scan;

    // Kana lock on: Ctrl+Z is still undo, plain U the kana of [U].
    keymap::WindowInput input;
    // This key switches the kana lock on and puts no key of its own in the queue: the first one
    // taken below is already Ctrl+Z.
    input.keyDown(keymap::kScanInternational2, {}, false);
    input.keyDown(z, ctrl(false), false);
    input.keyDown(keymap::kScanA + ('u' - 'a'), {}, false);
    std::string first, second;
    ASSERT_TRUE(input.takeKey(first));
    ASSERT_TRUE(input.takeKey(second));
    EXPECT_EQ(first, "\x1a");
    // Half-width kana are single bytes in CP932, and 0xC5 is the one on U.
    EXPECT_EQ(second, "\xC5");  // ﾅ
}

// ---- the last drawing -------------------------------------------------------------

harness::RunOptions lastOptions() {
    harness::RunOptions options;
    options.extraArgs = {"--last"};
    return options;
}

using harness::StateHome;

TEST(LastDrawing, IsWrittenAfterAnEditAndReadBackByLast) {
    StateHome home;
    // The run sets one vertex after changing settings. A single vertex makes no segment, so there
    // is no drawing worth keeping yet.
    harness::RunResult settings = harness::runHeadless("key g\nkey f\nidle 1\nkey k\nidle 1\nkey q\nkey Enter\n");
    ASSERT_EQ(settings.status, 0) << settings.stderrText;
    EXPECT_FALSE(fs::exists(home.last()));  // no setting, nor a single vertex, is kept

    harness::RunResult drawn = harness::runHeadless(kTwoVertices + "key c\nkey Left\nkey Enter\n");
    ASSERT_EQ(drawn.status, 0) << drawn.stderrText;
    // [C] cuts the line after the second vertex, so its flag is 0 and the third, at (4, 1), starts
    // apart from it.
    EXPECT_EQ(home.read(), "3\r\n0,0,1\r\n3,1,0\r\n4,1,0\r\n");
    // The directory is open to its owner alone. Masking with perms::all leaves out the set-id and
    // sticky bits, which are of no interest here.
    EXPECT_EQ(fs::status(home.last().parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    harness::RunResult last = harness::runHeadless("", lastOptions());
    ASSERT_EQ(last.status, 0) << last.stderrText;
    EXPECT_EQ(last.state.array("vertexX"), (std::vector<double>{0, 0, 3, 4}));
    EXPECT_EQ(last.state.array("linkFlag"), (std::vector<double>{0, 1, 0, 0}));
    EXPECT_EQ(last.state.text("dataName"), "");  // as a #fig= link: [W] asks for a name
    // The vertex drawn from next is the last one read, so work can continue where the drawing
    // ended.
    EXPECT_EQ(last.state.number("previousVertexX"), 4);
    EXPECT_EQ(last.stderrText, "");
    // Starting with it is no edit: nothing to undo.
    harness::RunResult undo = harness::runHeadless("key u\n", lastOptions());
    EXPECT_EQ(undo.state.number("pointCount"), 3);
}

TEST(LastDrawing, IsNotWrittenAgainWhenTheDrawingStaysTheSame) {
    StateHome home;
    home.write("2\r\n1.0,2,1\r\n3,4,0\r\n");  // not as the program writes it: a rewrite would show
    // The inode is compared as well as the text, because a new file put in place of this one could
    // have the same content.
    const ino_t before = home.inode();
    harness::RunResult run = harness::runHeadless(
        "key x\nkey c\nkey x\nkey b\nkey Help\nkey g\nkey a\nidle 1\nkey l\nidle 1\nkey q\nkey w\nkey Enter\nkey "
        "i\nkey b\n",
        lastOptions());
    ASSERT_EQ(run.status, 0) << run.stderrText;
    // [C] and [X] can be undone, but here they leave the drawing's text as it was, so they give no
    // reason to write.
    EXPECT_EQ(run.state.number("pointCount"), 2);
    EXPECT_EQ(home.inode(), before);
    EXPECT_EQ(home.read(), "2\r\n1.0,2,1\r\n3,4,0\r\n");
}

TEST(LastDrawing, ErasingAllKeepsTheDrawingBeforeAndUndoRewritesIt) {
    StateHome home;
    harness::RunResult run = harness::runHeadless(kTwoVertices + "key @\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    // Erasing leaves nothing to keep, so the file still holds the two vertices from before [@].
    EXPECT_EQ(home.read(), "2\r\n0,0,1\r\n3,1,0\r\n");
    // The third vertex is written first, then the undo has to write the shorter drawing over it.
    // Finding three vertices in the file would mean that undo does not reach the keeper.
    run = harness::runHeadless(kTwoVertices + "key Left\nkey Enter\nkey u\n");
    EXPECT_EQ(home.read(), "2\r\n0,0,1\r\n3,1,0\r\n");
}

TEST(LastDrawing, ABadOrMissingOneIsIgnoredWithOneLine) {
    const struct {
        const char* what;
        const char* text;  // nullptr: no file
    } cases[] = {
        {"missing", nullptr}, {"no figure", "3\r\n1,2,x\r\n"}, {"one vertex", "1\r\n5,5,0\r\n"}, {"empty", ""}};
    for (const auto& c : cases) {
        // A new home for each case keeps the file of one case from being read in the next, which
        // matters most for the missing one.
        StateHome home;
        if (c.text) home.write(c.text);
        harness::RunResult run = harness::runHeadless("", lastOptions());
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.state.number("pointCount"), 0) << c.what;
        // One newline means one line on stderr: more would be noise at startup, none would leave
        // the user without a reason for the empty sheet.
        EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << c.what << run.stderrText;
        EXPECT_NE(run.stderrText.find(home.last().string()), std::string::npos) << c.what;
        EXPECT_EQ(run.row(23).find("図形"), std::string::npos) << c.what;  // nothing on the screen
    }
}

TEST(LastDrawing, AnUnwritablePlaceIsToldOnceAndTheProgramGoesOn) {
    StateHome home;
    // A plain file under the directory's name makes creating the directory fail for any user, root
    // included, which taking away permissions would not do.
    std::ofstream(home.dir / "rokuro") << "a file where the directory should be";
    // The second vertex, the third and the undo each give a drawing to keep, so there are several
    // failures but one line is expected.
    harness::RunResult run = harness::runHeadless(kTwoVertices + "key Left\nkey Enter\nkey u\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.state.number("pointCount"), 2);
    EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << run.stderrText;
}

TEST(LastDrawing, IsHandedOverOncePerChangeAndToldUnsavedUntilSaved) {
    // mkdtemp() writes the chosen name over the X's, so this has to be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/rokuro-save-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const fs::path start = fs::current_path();
    // The session saves SAVED under the current directory, so the test moves to a directory of its
    // own. resetDosView() follows the change, and again after going back, so neither view of the
    // files outlasts its directory.
    fs::current_path(dir);
    resetDosView();
    std::vector<std::string> kept;
    // The keeper holds a reference to the local vector, so it must be taken out again before this
    // test returns.
    setDrawingKeeper([&](const std::string& text) {
        kept.push_back(text);
        return true;
    });
    {
        harness::InProcess session(kTwoVertices +
                                   "key g\nkey c\nkey x\nkey Left\nkey Enter\nkey u\nkey j\nkey BS\nkey @\nkey u\n"
                                   "key w\ntype SAVED\nkey Enter\nkey ESC\n");
        // The program runs in this process, which lets it call the keeper set above and lets
        // drawingUnsaved() be asked afterwards.
        session.run([] { runProgram(); });
    }
    // 2 vertices, the third, its undo, its redo, its delete; [@] keeps
    // nothing, and its undo brings back the drawing kept last.
    EXPECT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept.back(), "2\r\n0,0,1\r\n3,1,1\r\n");  // the delete keeps the link flag it had
    // The session ended with [W] and no edit after it.
    EXPECT_FALSE(drawingUnsaved());

    {
        // Two vertices are drawn and the program is left without saving, even though the keeper
        // took the drawing: keeping it does not count as a save by the user.
        harness::InProcess session("key Enter\nkey Left\nkey Enter\nkey ESC\n");
        session.run([] { runProgram(); });
    }
    EXPECT_TRUE(drawingUnsaved());
    setDrawingKeeper(nullptr);
    fs::current_path(start);
    resetDosView();
    fs::remove_all(dir);
}

}  // namespace

// The drawing screen: start-up, the command loop, profile editing, the main
// screen, the status line, the hint page and the command input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/editing.h"
#include "core/program.h"
#include "platform/services/platform.h"
#include "screen/command_input.h"
#include "screen/main_screen.h"
#include "screen/status.h"
#include "state/globals.h"
#include "tests/harness.h"

namespace {

using harness::InProcess;

// The result holds what the program left behind: exit status, stderr text, trace, text rows,
// colour plane and state. Tests built on InProcess call the screen functions themselves and read
// the state:: globals instead.
harness::RunResult headless(const std::string& script) { return harness::runHeadless(script); }

bool endsWith(const std::string& s, const std::string& tail) {
    // The size test comes first because s.size() - tail.size() is unsigned and would wrap for a
    // tail longer than s. The comparison is by bytes, which is enough for the multi-byte Japanese
    // text when both strings use the same encoding.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// `line` repeated n times, one per script line.
std::string repeat(const std::string& line, int n) {
    std::string out;
    // Every copy ends in a newline, so the result can be joined directly to a following "key ..."
    // line. With n = 0 it is empty and adds nothing to the script.
    for (int i = 0; i < n; ++i) out += line + "\n";
    return out;
}

std::string rtrim(std::string s) {
    // For a string of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole string is erased. Only the ASCII blank is trimmed; a full-width blank stays.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Rows 1..14 of the start screen without the hint page.
std::string leftOfHint(int row) {
    // The default covers row 2 and rows 6 to 14, which hold nothing but hint text. The strings
    // carry no trailing blanks, so a screen row has to go through rtrim before it is compared with
    // them.
    switch (row) {
        case 1: return " ミラフォルテンバーグス rokuro ver 1.0";
        case 3: return " データ名：《決まっていない》";
        case 4: return "                                  回転軸";
        case 5: return "   描画シート    0 points  (max 500)";
        default: return "";
    }
}

std::vector<std::string> linesWith(const std::vector<std::string>& trace, const std::string& prefix) {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    // Matches keep their trace order, which lets callers use back() or an index to pick a certain
    // call.
    for (const std::string& line : trace)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// Runs the start-up sequence, then getCommand from (previousX, previousY)
// fed by `script`. Returns what getCommand did: the command code it
// returned, or -1 when it was still waiting when the script ran out.
int commandAfter(InProcess& session, float previousX = 0, float previousY = 0, void (*setUp)() = nullptr) {
    // Set only by the last statement of the lambda, so it stays false when the script runs out
    // inside getCommand and the run ends there.
    bool returned = false;
    session.run([&] {
        startUp();
        // Runs after startUp and before getCommand, so the values it sets are the ones getCommand
        // starts from. The parameter is a plain function pointer, so a lambda passed here can't
        // capture anything.
        if (setUp) setUp();
        getCommand(previousX, previousY);
        returned = true;
    });
    // commandCode is read only after a real return; otherwise it could hold a value that this
    // getCommand call did not set.
    return returned ? static_cast<int>(state::commandCode) : -1;
}

// ---- start screen ----------------------------------------------------------

TEST(StartScreen, TextLayer) {
    const harness::RunResult run = headless("");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::vector<std::string> expected = {
        " ミラフォルテンバーグス rokuro ver 1.0   ---描画シート上での基本的描画方法----",
        "                                         ①図形を描き始める位置へ移動",
        " データ名：《決まっていない》            ②最初の頂点の位置を決定",
        "                                  回転軸 ③次の頂点の位置へ移動",
        "   描画シート    0 points  (max 500)     ④次の頂点の位置を決定して線分を引く",
        "                                         ⑤上の③と④を繰り返して図形を描く",
        "                                          移動…矢印キー，テンキー，マウス使用",
        "                                          決定…リターンキー，マウスの左ボタン",
        "                                         [BS]キーまたはマウスの右ボタン",
        "                                          …直前の頂点を消す。繰り返し消去可能",
        "                                         ---操作パネル・ﾂｰﾙﾎﾞｯｸｽの利用方法----",
        "                                         [ ]内に、薄く表示されているキーを押す",
        "                                         か、使いたい機能の所へマウスを動かし、",
        "                                         　　マウスの左ボタンを押す",
        "",
        "                                           ツール ボックス    ｸﾞﾘｯﾄﾞ ON/OFF [G]",
        "                                           直前頂点で切断[C]   〃  条件設定 [F]",
        "                                              〃 切断取消[X]  直前線分ｎ等分[D]",
        "                                           次に垂直線分  [V]  直前頂点に戻る[B]",
        "                                           次に水平線分  [H]  ** 全点消去   [@]",
        "",
        "                                                              立体  鮮    2ﾟ毎",
        "  操 作  パ ネ ル    ヒント ON/OFF[HELP] 保 存           [W]  回転  静    2ﾟ毎",
        " 回転ｱﾆﾒｰｼｮﾝ実行 [Z] 立体感表示 実行 [T] 読 込・DIR移動  [R]  ｸﾞﾘｯﾄﾞ 10 ﾄﾞｯﾄ間隔",
        "   〃　 条件設定 [A]   〃 　条件設定 [Y] ** 全て終了   [ESC]  自由に移動可能",
    };
    // Screen rows count from 1 and the vector from 0. Rows compare without trailing blanks, which
    // is why the empty rows are written as "".
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.row(r), expected[r - 1]) << "row " << r;
}

TEST(StartScreen, GraphicsAndState) {
    const harness::RunResult run = headless("");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    struct Dot {
        int x, y, colour;
        const char* what;
    };
    // Many entries sit in pairs on the two sides of an edge. The data name box, for example, must
    // be 6 at x 239 and 0 at x 240, so a box one dot too wide or too narrow fails. The same goes
    // for grid points: (310, 200) is 0 and its neighbour (311, 200) has the sheet's 5.
    const Dot dots[] = {
        {0, 0, 3, "title bar"},
        {318, 16, 3, "title bar corner"},
        {319, 0, 0, "right of title"},
        {0, 30, 6, "data name box"},
        {239, 49, 6, "data name end"},
        {240, 30, 0, "past data name"},
        {272, 48, 2, "axis label"},
        {319, 63, 2, "axis label corner"},
        {20, 60, 4, "sheet label"},
        {106, 79, 4, "sheet label corner"},
        {21, 81, 5, "sheet"},
        {319, 319, 5, "sheet corner"},
        {310, 200, 0, "grid point"},
        {311, 200, 5, "between grid points"},
        {20, 320, 0, "grid at x 20"},
        {20, 80, 0, "grid top left"},
        {320, 24, 2, "axis top"},
        {320, 345, 2, "axis bottom"},
        {320, 346, 0, "below axis"},
        {320, 201, 2, "axis"},
        {320, 200, 7, "cursor dot"},
        {326, 0, 3, "hint frame"},
        {327, 1, 5, "hint page"},
        {325, 0, 0, "left of hint"},
        {624, 225, 3, "hint frame corner"},
        {0, 348, 2, "panel header"},
        {159, 366, 2, "panel header corner"},
        {160, 351, 6, "panel line"},
        {161, 352, 5, "panel cell"},
        {480, 399, 6, "panel corner"},
        {335, 238, 2, "toolbox header"},
        {486, 255, 2, "toolbox header corner"},
        {487, 256, 6, "toolbox line"},
        {639, 320, 6, "toolbox bottom line"},
        {638, 319, 5, "toolbox cell"},
        {336, 321, 0, "below toolbox"},
        // The header boxes are filled after the grid lines they cover.
        {100, 351, 2, "panel header over the top line"},
        {0, 360, 2, "panel header over the left line"},
        {400, 240, 2, "toolbox header over the top line"},
        {335, 250, 2, "toolbox header over the left line"},
        {335, 300, 6, "toolbox left line"},
    };
    for (const Dot& d : dots) EXPECT_EQ(run.plane.at(d.x, d.y), d.colour) << d.what;

    EXPECT_EQ(run.state.number("hintVisible"), 1);
    EXPECT_EQ(run.state.number("gridVisible"), 1);
    EXPECT_EQ(run.state.number("gridSpacing"), 10);
    // This is an index, not an angle: 4 is what the status line shows as 2 degrees in the text
    // test above.
    EXPECT_EQ(run.state.number("rotationStepIndex"), 4);
    EXPECT_EQ(run.state.number("strongContrast"), 1);
    // Comparing the whole list also checks that the pointer is placed exactly once. (320, 200) is
    // the profile's origin, the middle of the axis.
    EXPECT_EQ(linesWith(run.trace, "mouseSetPosition"), std::vector<std::string>{"mouseSetPosition 320 200"});
}

TEST(StartScreen, GridColumnsFollowSpacing) {
    InProcess session;
    session.run([] {
        startUp();
        // Columns are counted from the axis at x 320, not from the sheet's left edge. At 40 the
        // last one that fits is 320 - 280 = 40. Rows 80 and 320 lie 120 dots from the centre, 3 *
        // 40, so both are grid rows and the plain dot at (20, 320) is due to its column alone.
        state::gridSpacing = 40;
        drawMainScreen();
    });
    EXPECT_EQ(session.dot(40, 320), 0);  // u = 280, the leftmost column
    EXPECT_EQ(session.dot(20, 320), 5);  // 300 is no multiple of 40
    EXPECT_EQ(session.dot(320, 80), 0);
    // (310, 200) is a grid point at the start-up spacing of 10, so this fails if the old spacing
    // is still in use.
    EXPECT_EQ(session.dot(310, 200), 5);
}

TEST(StartScreen, DataNameBoxFitsTheName) {
    InProcess session;
    session.run([] {
        startUp();
        // The box follows the text width at 8 dots a column: one blank, 10 columns of label, 8 of
        // name and one more make 20 columns, or dots 0 to 159. The undecided name takes 18
        // columns, giving 30 columns and the 240 dots checked in the start screen test.
        state::dataName = "ABCDEFGH";
        drawMainScreen();
    });
    // Only the start of the row is compared, because the hint text follows on the same row.
    EXPECT_EQ(session.row(3).rfind(" データ名：ABCDEFGH", 0), 0u);
    EXPECT_EQ(session.dot(159, 49), 6);
    EXPECT_EQ(session.dot(160, 30), 0);
}

TEST(Program, EscapeQuitsAtOnce) {
    // The Escape key and the quit cell of the panel must act alike. The "key z" after them would
    // start the rotation animation, so a program that went on reading would add to the trace after
    // its closing calls.
    for (const char* script : {"key ESC\nkey z\n", "click 400 391\nkey z\n"}) {
        const harness::RunResult run = headless(script);
        EXPECT_EQ(run.status, 0) << script;
        // Needed before the next line, where size() - 2 would wrap on a shorter trace.
        ASSERT_GE(run.trace.size(), 2u);
        EXPECT_EQ(run.trace[run.trace.size() - 2], "clearScreen") << script;
        EXPECT_EQ(run.trace.back(), "setTextColor 7") << script;
        EXPECT_EQ(run.row(1), "") << script;
    }
}

// ---- status line ----------------------------------------------------------

TEST(StatusLine, SettingsTexts) {
    struct Case {
        // The two indexes are positions in step tables, not degrees: shading 1, 2 and 4 read as
        // 0.25, 0.5 and 2 degrees, rotation 4, 10 and 12 as 2, 10 and 20.
        int16_t contrast, shadingIndex, sound, rotationIndex;
        float grid, binding, spacing;
        // The expected endings of rows 22 to 25. An empty string means that the row has no status
        // text, as with row 24 when the grid is off.
        const char* rows[4];
    };
    const Case cases[] = {
        {0, 1, 1, 12, 1, 1, 2, {"立体  淡 0.25ﾟ毎", "回転  鳴   20ﾟ毎", "ｸﾞﾘｯﾄﾞ  2 ﾄﾞｯﾄ間隔", "ｸﾞﾘｯﾄﾞで移動を束縛"}},
        {1, 2, 0, 10, 1, 0, 60, {"立体  鮮  0.5ﾟ毎", "回転  静   10ﾟ毎", "ｸﾞﾘｯﾄﾞ 60 ﾄﾞｯﾄ間隔", "自由に移動可能"}},
        {1, 4, 0, 4, 0, 1, 10, {"立体  鮮    2ﾟ毎", "回転  静    2ﾟ毎", "", "ｸﾞﾘｯﾄﾞ なし"}},
    };
    for (const Case& c : cases) {
        InProcess session;
        session.run([&] {
            startUp();
            state::strongContrast = c.contrast;
            state::shadingStepIndex = c.shadingIndex;
            state::rotationSound = c.sound;
            state::rotationStepIndex = c.rotationIndex;
            state::gridVisible = c.grid;
            state::gridBinding = c.binding;
            state::gridSpacing = c.spacing;
            drawMainScreen();
        });
        for (int i = 0; i < 4; ++i) {
            // The operation panel's text shares rows 23 to 25 with the status line, so only the
            // end of the row is compared.
            const std::string row = session.row(22 + i);
            if (*c.rows[i])
                EXPECT_TRUE(endsWith(row, std::string("  ") + c.rows[i])) << row;
            else
                EXPECT_TRUE(endsWith(row, "[R]")) << "row 24 holds only the panel: " << row;
        }
        // Grid points only with the grid on: the sheet is otherwise plain.
        int gridDots = 0;
        // Adds 1 for each dot that is not the plain sheet colour 5. The loop stops at x 319
        // because the axis at 320 has colour 2 and would be counted even with the grid off.
        // getCommand is not called here, so no cursor or marker gets in the way.
        for (int y = 80; y <= 320; ++y)
            for (int x = 20; x <= 319; ++x) gridDots += session.dot(x, y) != 5;
        EXPECT_EQ(gridDots > 0, c.grid == 1) << gridDots;
    }
}

// ---- hint page --------------------------------------------------------------

TEST(HintPage, SwitchedByHelpLetterOAndButton) {
    for (const char* press : {"key Help", "key O", "click 240 359"}) {
        // Pressing once hides the page, and the first set of dumps records that. G twice redraws
        // the main screen twice and leaves the grid as it was. The final press shows the page
        // again, and the end state of the run is checked for that.
        const std::string script = std::string(press) + "\nstate hidden.json\nplane hidden.plane\ntext hidden.txt\n" +
                                   "key G\nkey G\nstate redrawn.json\ntext redrawn.txt\n" + press + "\n";
        const harness::RunResult run = headless(script);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        EXPECT_EQ(run.stateFile("hidden.json").number("hintVisible"), 0) << press;
        const harness::Plane hidden = run.planeFile("hidden.plane");
        // Column 325 is empty with or without the page. The other three dots are the frame's first
        // corner, the inside of the page and the frame's last corner, which have colours 3, 5 and
        // 3 while it is shown.
        EXPECT_EQ(hidden.at(325, 0), 0);
        EXPECT_EQ(hidden.at(326, 0), 0);
        EXPECT_EQ(hidden.at(500, 100), 0);
        EXPECT_EQ(hidden.at(624, 225), 0);
        const std::vector<std::string> text = run.textFile("hidden.txt");
        for (int r = 1; r <= 14; ++r) EXPECT_EQ(rtrim(text[r - 1]), leftOfHint(r)) << press << " row " << r;
        // A redraw of the main screen keeps the page hidden.
        EXPECT_EQ(run.stateFile("redrawn.json").number("hintVisible"), 0);
        // The dashes occur in the heading of the hint page, which starts on row 1, and nowhere in
        // the title beside it.
        EXPECT_EQ(run.textFile("redrawn.txt")[0].find("---"), std::string::npos);
        // Switched on again: the frame, the page and its text are back.
        EXPECT_EQ(run.state.number("hintVisible"), 1) << press;
        EXPECT_EQ(run.plane.at(326, 0), 3);
        // The inside has to be filled again too, not just the frame.
        EXPECT_EQ(run.plane.at(500, 100), 5);
        EXPECT_TRUE(endsWith(run.row(14), "マウスの左ボタンを押す"));
    }
}

// ---- command input: keys and buttons ---------------------------------------

struct CommandCase {
    // One or more script lines without the final newline, which the test adds.
    const char* script;
    int code;  // returned command code, -1 when getCommand kept waiting
};

TEST(CommandInput, EveryCommandKeyAndButtonReachesItsCode) {
    // The half-width kana are those on the same key of a JIS keyboard as the letter, so commands
    // work with kana input switched on. The clicks probe cell edges: x 487 misses the toolbox
    // while 488 hits it, and in the left panel column y 375 gives code 2 and y 384 gives 10, the
    // cell below.
    const CommandCase cases[] = {
        {"key Z", 2},
        {"key z", 2},
        {"key ﾂ", 2},
        {"key ｯ", 2},
        {"key @", 3},
        {"key ~", 3},
        {"key ﾞ", 3},
        {"key ESC", 4},
        {"key W", 5},
        {"key w", 5},
        {"key ﾃ", 5},
        {"key R", 6},
        {"key r", 6},
        {"key ｽ", 6},
        {"key D", 7},
        {"key d", 7},
        {"key ｼ", 7},
        {"key T", 8},
        {"key t", 8},
        {"key ｶ", 8},
        {"key Y", 9},
        {"key y", 9},
        {"key ﾝ", 9},
        {"key A", 10},
        {"key a", 10},
        {"key ﾁ", 10},
        {"key G", 11},
        {"key g", 11},
        {"key ｷ", 11},
        {"key F", 12},
        {"key f", 12},
        {"key ﾊ", 12},
        // BS on an empty profile, special keys, 5 and 0 do nothing.
        {"key BS", -1},
        {"key F1", -1},
        {"key Home", -1},
        {"key 5", -1},
        {"key 0", -1},
        {"key o", -1},
        // Operation panel cells, the header and the dot row above the cells.
        {"click 80 375", 2},
        {"click 240 375", 8},
        {"click 479 383", 6},
        {"click 0 384", 10},
        {"click 240 399", 9},
        {"click 400 391", 4},
        {"click 320 352", 5},
        {"click 80 360", -1},
        {"click 200 351", -1},
        {"click 481 360", -1},
        // Toolbox cells and its header.
        {"click 488 240", 11},
        {"click 639 271", 12},
        {"click 560 280", 7},
        {"click 560 319", 3},
        {"click 487 248", -1},
        // Right clicks off the sheet do nothing.
        {"rclick 400 375", -1},
    };
    for (const CommandCase& c : cases) {
        // A session and a start-up of its own for each case, so a command is tested from the
        // start-up state and not from what the previous case left.
        InProcess session(std::string(c.script) + "\n");
        EXPECT_EQ(commandAfter(session), c.code) << c.script;
    }
}

// The keys keys.h lists as free are ignored by the drawing screen.
TEST(CommandInput, FreeKeysDoNothing) {
    for (int code = kFirstFreeFunctionCode; code <= kLastFreeFunctionCode; ++code) {
        // A function key's code is its number plus 58, so code 64 would be fed to the script as
        // F6. The last free code is included in the loop.
        const std::string name = "F" + std::to_string(code - 58);
        InProcess session("key " + name + "\n");
        EXPECT_EQ(commandAfter(session), -1) << name;
    }
}

TEST(CommandInput, InPlaceCommands) {
    struct Case {
        // The values expected once the script has run out. The floats are compared exactly, which
        // works because the flags hold only 0 or 1.
        const char* script;
        float linkPending, verticalNext, horizontalNext, hintVisible;
    };
    // Start: linkPending 1 (set below), flags 0, hint page shown.
    const Case cases[] = {
        {"key C", 0, 0, 0, 1},         {"key c", 0, 0, 0, 1},
        {"key ｿ", 0, 0, 0, 1},         {"click 400 264", 0, 0, 0, 1},
        {"key C\nkey X", 1, 0, 0, 1},  {"key C\nkey x", 1, 0, 0, 1},
        {"key C\nkey ｻ", 1, 0, 0, 1},  {"key C\nclick 400 280", 1, 0, 0, 1},
        {"key V", 1, 1, 0, 1},         {"key v", 1, 1, 0, 1},
        {"key ﾋ", 1, 1, 0, 1},         {"click 400 296", 1, 1, 0, 1},
        {"key H", 1, 0, 1, 1},         {"key h", 1, 0, 1, 1},
        {"key ｸ", 1, 0, 1, 1},         {"click 400 312", 1, 0, 1, 1},
        {"key Help", 1, 0, 0, 0},      {"key O", 1, 0, 0, 0},
        {"click 240 352", 1, 0, 0, 0}, {"key Help\nkey O", 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        InProcess session(std::string(c.script) + "\n");
        // These commands are handled inside getCommand, which goes on waiting, hence -1
        // throughout. linkPending starts at 1 so that the cut is visible as a change to 0. The
        // uncut cases cut first, since their final 1 would otherwise prove nothing.
        EXPECT_EQ(commandAfter(session, 0, 0, [] { state::linkPending = 1; }), -1) << c.script;
        EXPECT_EQ(state::linkPending, c.linkPending) << c.script;
        EXPECT_EQ(state::verticalNext, c.verticalNext) << c.script;
        EXPECT_EQ(state::horizontalNext, c.horizontalNext) << c.script;
        EXPECT_EQ(state::hintVisible, c.hintVisible) << c.script;
    }
}

TEST(CommandInput, ButtonClicksRememberTheirPosition) {
    // The two clicks differ in both coordinates, so a right click that stored its own position
    // would show up as (100, 360).
    InProcess session("click 563 300\nrclick 100 360\n");
    EXPECT_EQ(commandAfter(session), -1);
    EXPECT_EQ(state::lastButtonX, 563);  // [B] was clicked; a right click does not count
    EXPECT_EQ(state::lastButtonY, 300);
    EXPECT_EQ(state::pointerToButton, 1);  // set again by the right click on the panel
}

// ---- cursor movement --------------------------------------------------------

// Where Enter places the vertex after `keys` (blank-separated key names),
// from the previous vertex.
struct MoveCase {
    const char* keys;
    // The previous vertex is also where the cursor starts, and the source of the x taken by [V]
    // and the y taken by [H].
    float previousX, previousY;
    float spacing;  // > 0: binding on with this spacing
    // Profile x grows to the left of the axis and y upwards: screen x is 320 - x and screen y is
    // 200 - y. The vertex (2, 1) is thus at dot (318, 199).
    float x, y;     // the placed vertex, profile coordinates
};

TEST(CursorMovement, KeysMoveWithinTheSheet) {
    // Without binding a key moves one dot. "4 8 6 6 2 2" from the origin goes to (1, 1), back to x
    // 0, loses the second 6 at the axis and ends at (0, -1). In "B Left" from 295, B drops the
    // snapped start for the exact vertex at screen x 25; a step of 10 would leave the sheet, so
    // Left does nothing, and Enter rounds 29.5 to the even 30, giving 300.
    const MoveCase cases[] = {
        {"Left Left Up", 0, 0, 0, 2, 1},
        {"4 8 6 6 2 2", 0, 0, 0, 0, -1},
        {"1", 10, 10, 0, 11, 9},
        {"3", 10, 10, 0, 9, 9},
        {"7", 10, 10, 0, 11, 11},
        {"9", 10, 10, 0, 9, 11},
        {"Right", 0, 0, 0, 0, 0},  // the axis is the right edge
        {"9", 0, 0, 0, 0, 1},      // at the edge the other direction still moves
        {"7", 300, 120, 0, 300, 120},
        {"Down 2", 10, -120, 0, 10, -120},
        {"H", 0, 0, 0, 0, 0},  // plain H moves up and arms [H]
        {"K M M P", 5, 0, 0, 4, -1},
        {"h k m p", 5, 0, 0, 5, 0},  // lower case does not move
        // Binding: the start snaps to the grid; Enter snaps again.
        {"", 33, 17, 10, 30, 20},
        {"Left", 33, 17, 10, 40, 20},
        {"B Left", 295, 0, 10, 300, 0},  // from screen x 25 a step of 10 is not made
        {"", 15, 5, 10, 20, 0},          // 1.5 and 0.5 go to the even 2 and 0
        {"", 285, 0, 10, 280, 0},        // 28.5 goes to the even 28
    };
    for (const MoveCase& c : cases) {
        std::string script;
        // Splits the names at single blanks. An empty string skips the loop and leaves Enter as
        // the only key.
        for (size_t start = 0; start < std::strlen(c.keys);) {
            // find gives npos for the last name, and min turns that into the string's length. For
            // "Down 2" the ends are 4 and 6; start then becomes 7, past the length of 6, and the
            // loop stops.
            const size_t end = std::min(std::string(c.keys).find(' ', start), std::strlen(c.keys));
            script += "key " + std::string(c.keys + start, end - start) + "\n";
            start = end + 1;
        }
        script += "key Enter\n";
        InProcess session(script);
        // The set-up lambda can't capture, but it can read a static. The assignment is a separate
        // statement because an initializer on the static would run for the first case only.
        static float spacing;
        spacing = c.spacing;
        const int code = commandAfter(session, c.previousX, c.previousY, [] {
            if (spacing > 0) {
                state::gridBinding = 1;
                state::gridSpacing = spacing;
            }
        });
        // Code 0 is what getCommand returns for a placed vertex, as opposed to the commands with
        // codes from 2 up.
        EXPECT_EQ(code, 0) << c.keys;
        EXPECT_EQ(state::cursorX, c.x) << c.keys << " from " << c.previousX << "," << c.previousY;
        EXPECT_EQ(state::cursorY, c.y) << c.keys << " from " << c.previousX << "," << c.previousY;
        EXPECT_EQ(state::horizontalNext, 0) << c.keys;  // an armed [H] is used up by the placement
    }
}

TEST(CursorMovement, OneDotCursorCostsFourDotOperations) {
    InProcess session("key Left\nkey Up\n");
    session.run([] {
        startUp();
        getCommand(0, 0);
    });
    // Two operations per move: the old dot gets back the colour that was under it, then the new
    // one is drawn in 7. The restored colours differ, 0 for the grid point at (320, 200) and 5 for
    // the plain sheet at (319, 200), so a fixed background colour would fail.
    const std::vector<std::string> expected = {
        "setPoint 320 200 0",
        "setPoint 319 200 7",  // back to the grid point under it
        "setPoint 319 200 5",
        "setPoint 319 199 7",
    };
    // Nothing but the cursor's dots is drawn after the pointer is placed.
    const std::vector<std::string>& trace = session.trace();
    const auto entry = std::find(trace.begin(), trace.end(), "mouseSetPosition 320 200");
    // Without this, entry + 1 below would go past the end of the trace when the pointer call is
    // absent.
    ASSERT_NE(entry, trace.end());
    EXPECT_EQ(std::vector<std::string>(entry + 1, trace.end()), expected);
}

TEST(CursorMovement, BackReturnsToTheExactLastVertex) {
    InProcess session("key Left\nkey Left\nkey b\nkey Enter\n");
    session.run([] {
        startUp();
        // A vertex between two dots: x 7.5 is screen 312.5, and the pointer goes to the whole dot
        // 312. After two moves left, b must bring back 7.5 itself and not the 8 that dot 312 would
        // give. The two pointer calls are the one on entry and the one made by b.
        getCommand(7.5f, -3);
    });
    EXPECT_EQ(state::cursorX, 7.5f);
    EXPECT_EQ(state::cursorY, -3);
    EXPECT_EQ(linesWith(session.trace(), "mouseSetPosition"),
              (std::vector<std::string>{"mouseSetPosition 312 203", "mouseSetPosition 312 203"}));
}

// ---- vertex placement -------------------------------------------------------

TEST(VertexPlacement, BindingSnapsAndDrawsFromTheExactVertex) {
    InProcess session("key Enter\n");
    session.run([] {
        startUp();
        state::gridBinding = 1;
        state::pointCount = 1;
        // Vertices are numbered from 1, so the first is in slot 1 although pointCount is 1.
        state::vertexX[1] = 33;
        state::vertexY[1] = 17;
        state::linkPending = 1;
        getCommand(33, 17);
    });
    EXPECT_EQ(state::cursorX, 30);
    EXPECT_EQ(state::cursorY, 20);
    const std::vector<std::string> lines = linesWith(session.trace(), "drawLine");
    ASSERT_FALSE(lines.empty());
    // The segment starts at the exact vertex (33, 17), screen (287, 183), and ends at the snapped
    // one (30, 20), screen (290, 180). It is the last drawLine because the vertex is placed after
    // the other drawing.
    EXPECT_EQ(lines.back(), "drawLine 287 183 290 180 7");
}

TEST(VertexPlacement, SpacingFortySnapsPastTheLeftEdge) {
    InProcess session("click 20 200\n");
    const int code = commandAfter(session, 0, 0, [] {
        state::gridBinding = 1;
        state::gridSpacing = 40;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(state::cursorX, 320);  // 300 / 40 = 7.5 rounds to 8
    EXPECT_EQ(state::cursorY, 0);
    // The marker's ring lies 2 dots from its centre, which is now at screen (0, 200). Only the
    // right half fits on the screen; these two dots are its right side and its top.
    EXPECT_EQ(session.dot(2, 200), 3);  // the marker at screen x 0
    EXPECT_EQ(session.dot(0, 198), 3);
}

TEST(VertexPlacement, ClicksNearTheSheetLandOnItsEdge) {
    // Two dots outside the sheet's corner (20, 80) still counts as the sheet, and the position is
    // pulled in to profile (300, 120). It must not be taken for a button click, which
    // pointerToButton shows.
    const harness::RunResult near = headless("click 18 78\n");
    EXPECT_EQ(near.state.number("pointCount"), 1);
    EXPECT_EQ(near.state.array("vertexX")[1], 300);
    EXPECT_EQ(near.state.array("vertexY")[1], 120);
    EXPECT_EQ(near.state.number("pointerToButton"), 0);

    const harness::RunResult outside = headless("click 324 100\nclick 100 330\n");
    // 4 dots right of the axis and 10 below the sheet are both too far away, so neither click
    // places a vertex.
    EXPECT_EQ(outside.state.number("pointCount"), 0);

    // The release position counts, not the press position.
    const harness::RunResult moved = headless("move 100 100\ndown left\nmove 200 150\nup left\n");
    // Released at (200, 150): 320 - 200 = 120 and 200 - 150 = 50. The press at (100, 100) would
    // have given 220 and 100.
    EXPECT_EQ(moved.state.array("vertexX")[1], 120);
    EXPECT_EQ(moved.state.array("vertexY")[1], 50);
}

TEST(VertexPlacement, NewMarkerKeepsTheCursorDot) {
    // Enter places the vertex under the cursor, and Left then makes the cursor put back what it
    // found at (320, 200). The pattern below starts at (316, 196), so its fifth row is y 200,
    // where the ring stands at x 318 and 322.
    const harness::RunResult run = headless("key Enter\nkey Left\n");
    EXPECT_EQ(run.plane.at(320, 200), 7);  // the old cursor dot, restored as found
    EXPECT_EQ(run.plane.at(319, 200), 7);  // the cursor now
    // The ring of the marker around the white centre, the cursor left of it.
    EXPECT_TRUE(harness::planeMatches(run.plane, 316, 196,
                                      {"?????????", "?????????", "???333???", "??3???3??", "??377?3??", "??3???3??",
                                       "???333???", "?????????", "?????????"},
                                      "new-marker"));
}

TEST(VertexPlacement, VerticalAndHorizontalTakeThePreviousVertex) {
    // [V] on an empty profile puts the first vertex on the axis; [V]+[H]
    // repeats the previous vertex, a segment of length zero.
    const harness::RunResult run =
        headless(repeat("key Left", 30) + repeat("key Up", 4) + "key V\nkey Enter\n" + repeat("key Left", 20) +
                 repeat("key Down", 9) + "key V\nkey h\nkey Enter\n");
    // Slot 0 comes first, then the two vertices. The cursor is at (30, 4) for the first Enter, and
    // [V] replaces 30 by 0. For the second it has moved 20 left and 9 down, but both coordinates
    // are taken from the vertex (0, 4).
    EXPECT_EQ(run.state.array("vertexX"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(run.state.array("vertexY"), (std::vector<double>{0, 4, 4}));
    EXPECT_EQ(run.state.number("verticalNext"), 0);
    EXPECT_EQ(run.state.number("horizontalNext"), 0);
}

TEST(VertexPlacement, BindingUsesTheExactPreviousVertexForVerticalAndHorizontal) {
    InProcess session("key Left\nkey Left\nkey Up\nkey V\nkey H\nkey Enter\n");
    const int code = commandAfter(session, 33, 17, [] {
        state::gridBinding = 1;
        state::pointCount = 1;
        state::linkPending = 1;
    });
    EXPECT_EQ(code, 0);
    // The start snaps to (30, 20) and the keys move on from there in grid steps, yet the result is
    // the vertex as stored. Snapping after [V] and [H] had been applied would give 30 and 20 here.
    EXPECT_EQ(state::cursorX, 33);
    EXPECT_EQ(state::cursorY, 17);
}

// ---- profile editing --------------------------------------------------------

TEST(ProfileEditing, LimitOfFiveHundredVertices) {
    // Neither the 501st Enter nor the click adds a vertex once 500 are stored. Repeated Enter at
    // one position does count, so segments of length zero are accepted. Backspace must still work
    // on a full profile.
    const harness::RunResult run =
        headless(repeat("key Enter", 501) + "click 100 100\nstate full.json\ntext full.txt\nkey BS\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.stateFile("full.json").number("pointCount"), 500);
    EXPECT_NE(run.textFile("full.txt")[4].find("500 points  (max 500)"), std::string::npos);
    EXPECT_EQ(run.state.number("pointCount"), 499);
    EXPECT_NE(run.row(5).find("499 points  (max 500)"), std::string::npos);
}

TEST(ProfileEditing, CutUncutAndDeleteKeepTheLinks) {
    // Three linked vertices 10 dots apart along the centre line, then a cut.
    const std::string three =
        "key Enter\n" + repeat("key Left", 10) + "key Enter\n" + repeat("key Left", 10) + "key Enter\n";
    const std::string step = repeat("key Left", 10);
    struct Case {
        const char* name;
        std::string script;
        // Entry i is the link from vertex i to vertex i + 1, taken from linkPending when the
        // latter is placed. In "cut", entry 3 is 0 because vertex 4 came after the cut, and the
        // last entry has no successor yet.
        std::vector<double> links;  // linkFlag 0..pointCount
        double linkPending;
    };
    const Case cases[] = {
        {"cut", three + "key C\n" + step + "key Enter\n", {0, 1, 1, 0, 0}, 1},
        {"cut then uncut", three + "key C\nkey X\n" + step + "key Enter\n", {0, 1, 1, 1, 0}, 1},
        {"cut, place, delete", three + "key C\n" + step + "key Enter\nkey BS\n", {0, 1, 1, 0}, 0},
        {"cut, place, delete, place",
         three + "key C\n" + step + "key Enter\nkey BS\n" + step + "key Enter\n",
         {0, 1, 1, 0, 0},
         1},
        {"uncut before the first vertex, delete it", "key X\nkey Enter\nkey BS\n", {1}, 1},
    };
    for (const Case& c : cases) {
        const harness::RunResult run = headless(c.script);
        ASSERT_EQ(run.status, 0) << c.name << run.stderrText;
        // Deleting a vertex gives linkPending back the value with which that vertex was placed.
        // After "cut, place, delete" it is 0 again, so the next vertex starts a separate piece as
        // well; "uncut before the first vertex" gets its 1 back from entry 0 in the same way.
        EXPECT_EQ(run.state.array("linkFlag"), c.links) << c.name;
        EXPECT_EQ(run.state.number("linkPending"), c.linkPending) << c.name;
    }
    // On screen: no segment between vertices 3 and 4 (screen x 300 and 290).
    const harness::RunResult cut = headless(cases[0].script + repeat("key Up", 5));
    // x 305 and 295 lie halfway between vertices, clear of the marker rings and of the grid points
    // at multiples of 10. The colour is therefore 7 for a segment and 5 for plain sheet. The moves
    // up take the cursor off this row.
    EXPECT_EQ(cut.plane.at(305, 200), 7);
    EXPECT_EQ(cut.plane.at(295, 200), 5);
    // The first two cases are used by index, so they must keep their places in the table.
    const harness::RunResult linked = headless(cases[1].script + repeat("key Up", 5));
    EXPECT_EQ(linked.plane.at(295, 200), 7);
}

TEST(ProfileEditing, DeletingTheOnlyVertexReturnsToTheCentre) {
    const harness::RunResult run = headless(repeat("key Left", 7) + "key Enter\nkey BS\nkey Enter\n");
    // The vertex was at x 7. With the profile empty again the previous vertex is the origin, and
    // the cursor goes there too, so the second Enter places a vertex at 0 and not at 7.
    EXPECT_EQ(run.state.number("previousVertexX"), 0);
    EXPECT_EQ(run.state.array("vertexX"), (std::vector<double>{0, 0}));
    EXPECT_EQ(linesWith(run.trace, "mouseSetPosition").back(), "mouseSetPosition 320 200");
}

TEST(ProfileEditing, DeleteRedrawsTheRest) {
    const harness::RunResult run =
        headless("key Enter\n" + repeat("key Left", 10) + "key Enter\n" + repeat("key Left", 10) +
                 "key Enter\nrclick 200 200\n" + repeat("key Down", 5));
    // A right click on the sheet deletes the last vertex wherever it lands; (200, 200) is far from
    // all three. The vertices were at screen x 320, 310 and 300, and the keys afterwards move the
    // cursor off their row.
    EXPECT_EQ(run.state.number("pointCount"), 2);
    EXPECT_EQ(run.state.number("previousVertexX"), 10);
    EXPECT_EQ(run.plane.at(315, 200), 7);  // segment 1-2 drawn again
    EXPECT_EQ(run.plane.at(308, 200), 3);  // and vertex 2's marker
    EXPECT_EQ(run.plane.at(305, 200), 5);  // segment 2-3 gone
    EXPECT_EQ(run.plane.at(298, 200), 5);  // vertex 3's marker gone
}

TEST(ProfileEditing, EraseAllKeepsTheCutState) {
    const harness::RunResult run =
        headless("key Enter\n" + repeat("key Left", 10) + "key Enter\nkey C\nkey V\nkey @\n" + repeat("key Down", 5));
    EXPECT_EQ(run.state.number("pointCount"), 0);
    // The cut was made before erasing and outlives it, while the armed [V] does not.
    EXPECT_EQ(run.state.number("linkPending"), 0);
    EXPECT_EQ(run.state.number("verticalNext"), 0);
    EXPECT_EQ(run.state.array("vertexX"), (std::vector<double>{0}));
    // Right side of the ring around the second vertex, which was at screen x 310.
    EXPECT_EQ(run.plane.at(312, 200), 5);  // the old markers are gone
    EXPECT_EQ(run.row(3), " データ名：《決まっていない》            ②最初の頂点の位置を決定");
}

// ---- command loop -----------------------------------------------------------

TEST(CommandLoop, EpiloguesAfterCommands) {
    // The grid switch leaves links and [V]/[H] alone; the browser's load
    // epilogue starts a new piece and, with an empty profile, shows the hint
    // page again.
    const harness::RunResult grid =
        headless("key Enter\nkey Left\nkey Enter\nkey C\nkey V\nkey G\nstate off.json\ntext off.txt\nkey G\n");
    const harness::State off = grid.stateFile("off.json");
    EXPECT_EQ(off.number("gridVisible"), 0);
    // Still 0 from the cut. A link set again by the redraw would join the next vertex to the piece
    // before the cut.
    EXPECT_EQ(off.number("linkPending"), 0);
    EXPECT_EQ(off.number("verticalNext"), 1);
    EXPECT_TRUE(endsWith(rtrim(grid.textFile("off.txt")[24]), "ｸﾞﾘｯﾄﾞ なし"));
    EXPECT_EQ(grid.textFile("off.txt")[23].find("ﾄﾞｯﾄ間隔"), std::string::npos);
    EXPECT_EQ(grid.state.number("gridVisible"), 1);
    // A grid point again after the second switch, so the state and the picture agree.
    EXPECT_EQ(grid.plane.at(300, 200), 0);

    const harness::RunResult load = headless("key Help\nkey X\nkey R\nkey Enter\nidle 1\n");
    EXPECT_EQ(load.state.number("hintVisible"), 1);
    EXPECT_EQ(load.state.number("linkPending"), 0);

    const harness::RunResult reload =
        headless(repeat("key Left", 3) + "key Enter\nkey Left\nkey Help\nkey R\nkey Enter\nkey Enter\n");
    // The profile holds a vertex here, so the page stays hidden, unlike in the run above with an
    // empty profile.
    EXPECT_EQ(reload.state.number("hintVisible"), 0);
    // The cursor had moved on to x 4 before the browser was opened. It comes back to the last
    // vertex at 3, and the last Enter therefore repeats 3. That vertex has no link to the one
    // before, which the zero in entry 1 below shows.
    EXPECT_EQ(reload.state.array("vertexX"), (std::vector<double>{0, 3, 3}));
    EXPECT_EQ(reload.state.array("linkFlag"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(linesWith(reload.trace, "mouseSetPosition")[3], "mouseSetPosition 317 200");
}

TEST(CommandLoop, OperationsKeepLinksAndArmedFlags) {
    // Two linked vertices, the second at profile (10, 0); [V] and [H] armed
    // before the command runs.
    const std::string drawn = "key Enter\n" + repeat("key Left", 10) + "key Enter\nkey V\nkey H\n";
    struct Case {
        const char* name;
        const char* command;
        // Count after the command. Only the division changes it: splitting the last segment into 2
        // parts adds one vertex, while the end vertex stays at (10, 0).
        double pointCount;
    };
    const Case cases[] = {
        {"grid settings", "key f\nidle 1\nkey q\nidle 1\n", 2},
        {"rotation settings", "key a\nidle 1\nkey q\nidle 1\n", 2},
        {"shading settings", "key y\nidle 1\nkey q\nidle 1\n", 2},
        {"rotation animation", "key z\nidle 30\nkey s\nidle 1\nkey b\nidle 1\n", 2},
        {"shaded display", "key t\nidle 1\nkey b\nidle 1\n", 2},
        {"save", "key w\ntype ab\nkey Enter\n", 2},
        {"division", "key d\ntype 2\nkey Enter\n", 3},
    };
    for (const Case& c : cases) {
        const harness::RunResult run = headless(drawn + c.command);
        ASSERT_EQ(run.status, 0) << c.name << run.stderrText;
        // The main screen has to be drawn anew when the command is over, so the clear at start-up
        // alone is not enough.
        EXPECT_GE(std::count(run.trace.begin(), run.trace.end(), "clearScreen"), 2) << c.name << ": not redrawn";
        EXPECT_EQ(run.state.number("pointCount"), c.pointCount) << c.name;
        EXPECT_EQ(run.state.number("linkPending"), 1) << c.name;
        EXPECT_EQ(run.state.number("verticalNext"), 1) << c.name;
        EXPECT_EQ(run.state.number("horizontalNext"), 1) << c.name;
        EXPECT_EQ(run.state.number("previousVertexX"), 10) << c.name;
        EXPECT_EQ(run.state.number("previousVertexY"), 0) << c.name;
        // Screen x 310 is profile 10. The capital H that armed the flag also moved the cursor up a
        // dot, so y 200 shows the return to the vertex itself.
        EXPECT_EQ(linesWith(run.trace, "mouseSetPosition").back(), "mouseSetPosition 310 200") << c.name;
    }
    // With an empty profile the redraw clears an armed [V]; the next vertex
    // goes where the cursor is, not onto the axis.
    const harness::RunResult empty = headless(repeat("key Left", 5) + "key V\nkey f\nidle 1\nkey q\nidle 1\n" +
                                              repeat("key Left", 5) + "key Enter\n");
    EXPECT_EQ(empty.state.number("verticalNext"), 0);
    // 5 tells the cases apart: 0 would mean that [V] was still armed, and 10 that the cursor had
    // kept its place through the redraw.
    EXPECT_EQ(empty.state.array("vertexX"), (std::vector<double>{0, 5}));
}

TEST(CommandLoop, EraseAllForgetsTheDataName) {
    const harness::RunResult run =
        headless("key Enter\nkey Left\nkey Enter\nkey w\ntype ab\nkey Enter\nstate saved.json\nkey H\nkey @\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.stateFile("saved.json").text("dataName"), "ab");
    EXPECT_EQ(run.state.text("dataName"), "");
    EXPECT_EQ(run.state.number("horizontalNext"), 0);
    // Still 1 from placing the second vertex. Erasing leaves the link state as it finds it, here
    // linked and after a cut 0.
    EXPECT_EQ(run.state.number("linkPending"), 1);
    EXPECT_EQ(run.row(3).rfind(" データ名：《決まっていない》", 0), 0u);
}

TEST(CommandLoop, PointerReturnsToTheLastClickedButton) {
    // After a panel button the pointer is put back on it; after a keyboard
    // move it goes to the last vertex; a right click on the panel alone puts
    // it on the last left-clicked button, (0, 0) before any.
    const harness::RunResult run = headless("click 400 360\nkey Left\nkey w\nrclick 100 360\nkey w\n");
    // The first placement is the start-up's, and each of the three saves adds one on its return.
    // The right click at (100, 360) only asks for the button position again; the position itself
    // is still that of the first click, (400, 360).
    EXPECT_EQ(linesWith(run.trace, "mouseSetPosition"),
              (std::vector<std::string>{"mouseSetPosition 320 200", "mouseSetPosition 400 360",
                                        "mouseSetPosition 320 200", "mouseSetPosition 400 360"}));
    const harness::RunResult fresh = headless("rclick 100 360\nkey w\n");
    EXPECT_EQ(linesWith(fresh.trace, "mouseSetPosition"),
              (std::vector<std::string>{"mouseSetPosition 320 200", "mouseSetPosition 0 0"}));
}

}  // namespace

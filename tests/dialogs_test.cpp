// The three settings dialogs, driven through the whole program on the
// headless screen: keys and clicks, the status line, the drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/headless_backend.h"
#include "core/program.h"
#include "dialogs/settings_dialog.h"
#include "platform/backend/backend.h"
#include "platform/display/screen_model.h"
#include "platform/services/backend_support.h"
#include "platform/services/platform.h"
#include "screen/mouse.h"
#include "state/globals.h"
#include "tests/harness.h"

namespace {

// Runs the program on a script until the script runs out; the screen and the
// globals stay as the program left them.
void runScript(const std::string& script) {
    harness::InProcess session(script);
    runProgram();
}

// One text row as CP932 bytes, one byte per column (full-width characters
// take their two bytes in their two columns).
std::string rowBytes(int row) {
    std::string s;
    for (const TextCell& cell : screenModel().text[row - 1]) {
        if (cell.part == TextCell::RightHalf) continue;
        if (cell.part == TextCell::LeftHalf) s += static_cast<char>(cell.code >> 8);
        s += static_cast<char>(cell.code & 0xFF);
    }
    return s;
}

// The text of `length` columns from (row, column), in UTF-8.
std::string textAt(int row, int column, std::size_t length) { return utf8(rowBytes(row).substr(column - 1, length)); }

int textColourAt(int row, int column) { return screenModel().text[row - 1][column - 1].colour; }
int dotAt(int x, int y) { return screenModel().plane[y][x]; }

using harness::currentPlane;

struct Dialog {
    const char* name;
    const char* openKey;
    int startValue;    // number of the start value, 1..12
    char startOption;  // 'X' or 'M'
};

const Dialog kDialogs[] = {
    {"grid", "f", 6, 'M'},
    {"rotation", "a", 4, 'X'},
    {"shading", "y", 4, 'M'},
};

// The status line as the dialog must leave it, from the shown settings.
const char* const kAngleTexts[13] = {"",     "0.25", " 0.5", "   1", "   2", "   3", "   4",
                                     "   5", "   6", "   9", "  10", "  15", "  20"};
const int kSpacings[13] = {0, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 40, 60};

void expectSettings(const Dialog& d, int value, char option) {
    const std::string name = d.name;
    if (name == "grid") {
        EXPECT_EQ(state::gridSpacing, kSpacings[value]);
        EXPECT_EQ(state::gridBinding, option == 'X' ? 1 : 0);
        const std::string number = std::to_string(kSpacings[value]);
        EXPECT_EQ(textAt(24, 63, 18), "ｸﾞﾘｯﾄﾞ " + std::string(2 - number.size(), ' ') + number + " ﾄﾞｯﾄ間隔");
        EXPECT_EQ(textAt(25, 63, 18), option == 'X' ? "ｸﾞﾘｯﾄﾞで移動を束縛" : "自由に移動可能    ");
    } else if (name == "rotation") {
        EXPECT_EQ(state::rotationStepIndex, value);
        EXPECT_EQ(state::rotationSound, option == 'M' ? 1 : 0);
        EXPECT_EQ(textAt(23, 63, 16),
                  std::string(option == 'M' ? "回転  鳴 " : "回転  静 ") + kAngleTexts[value] + "ﾟ毎");
    } else {
        EXPECT_EQ(state::shadingStepIndex, value);
        EXPECT_EQ(state::strongContrast, option == 'M' ? 1 : 0);
        EXPECT_EQ(textAt(22, 63, 16),
                  std::string(option == 'M' ? "立体  鮮 " : "立体  淡 ") + kAngleTexts[value] + "ﾟ毎");
    }
    // The other dialogs' settings keep their start values.
    if (name != "rotation") {
        EXPECT_EQ(state::rotationStepIndex, 4);
    }
    if (name != "shading") {
        EXPECT_EQ(state::shadingStepIndex, 4);
    }
}

bool dialogOpen() { return textAt(19, 43, 2) == "設"; }

struct Case {
    const char* what;
    const char* script;  // after the key that opens the dialog
    int value;           // 0: the start value
    char option;         // 0: the start option
    bool open = true;    // the dialog is still open at the end
};

const Case kCases[] = {
    {"C chooses value 3", "key C", 3, 0},
    {"lower case l chooses value 12", "key l", 12, 0},
    {"a acts as A", "key a", 1, 0},
    {"d after b chooses value 4", "key b\nidle 1\nkey d", 4, 0},
    {"F after B chooses value 6", "key B\nidle 1\nkey F", 6, 0},
    {"x chooses X", "key x", 0, 'X'},
    {"M chooses M", "key x\nidle 1\nkey M", 0, 'M'},
    {"X then M leaves M", "key X\nidle 1\nkey m", 0, 'M'},
    {"several choices, the last counts", "key b\nidle 1\nkey k\nidle 1\nkey x", 11, 'X'},
    {"kana lock letters do nothing", "key ﾁ\nkey ｻ\nkey ﾓ\nkey ﾀ\nkey ｺ\nidle 1\nkey e", 5, 0},
    {"cursor keys are not letters", "key x\nidle 1\nkey Up\nkey Right\nkey Left\nkey Help", 0, 'X'},
    {"other keys do nothing", "key Enter\nkey ESC\nkey 1\nkey Space\nkey z", 0, 0},
    {"keys typed during a choice are discarded", "key c\nkey d\nkey x\nidle 1", 3, 0},
    {"click on the first value cell", "click 104 96", 1, 0},
    {"click on the last value cell", "click 168 287", 12, 0},
    {"click on the line between cells 1 and 2", "click 120 112", 2, 0},
    {"click on the line between cells 11 and 12", "click 120 272", 12, 0},
    {"click at x 169 does nothing", "click 169 150", 0, 0},
    {"click at x 103 does nothing", "click 103 150", 0, 0},
    {"click above the value column", "click 120 95", 0, 0},
    {"click below the value column", "click 120 288", 0, 0},
    {"click on box X", "click 248 96", 0, 'X'},
    {"click on the far corner of box X", "click 496 111", 0, 'X'},
    {"click on box M", "click 400 207", 0, 'M'},
    {"click just outside box X", "click 247 100\nclick 497 100\nclick 300 112", 0, 0},
    {"right click does nothing", "rclick 120 150\nrclick 300 100", 0, 0},
    {"the release position counts", "move 300 100\ndown left\nmove 120 170\nup left", 5, 0},
    {"pressed on a value, released on M", "move 120 100\ndown left\nmove 300 200\nup left", 0, 'M'},
    {"released outside every region", "move 120 100\ndown left\nmove 600 300\nup left", 0, 0},
    {"clicks and keys mixed", "click 120 100\nidle 1\nkey x\nclick 300 200\nidle 1\nkey j", 10, 'M'},
    {"Q closes", "key q", 0, 0, false},
    {"lower case q closes", "key c\nidle 1\nkey Q", 3, 0, false},
    {"the close box closes", "click 300 303", 0, 0, false},
    {"just below the close box nothing", "click 300 304\nidle 1\nkey l", 12, 0},
};

TEST(SettingsDialogs, KeysAndClicks) {
    for (const Dialog& d : kDialogs) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(d.name) + ": " + c.what);
            // A key the drawing screen ignores follows, so a dialog left
            // open would still be seen waiting.
            runScript(std::string("key ") + d.openKey + "\nidle 1\n" + c.script + "\nidle 1\nkey " +
                      harness::kIgnoredKey + "\nidle 1\n");
            expectSettings(d, c.value ? c.value : d.startValue, c.option ? c.option : d.startOption);
            EXPECT_EQ(dialogOpen(), c.open);
            // While the dialog waits the pointer is shown; after closing the
            // main screen shows it again too.
            EXPECT_EQ(mouseCursorShown(), -1);
        }
    }
}

// Keys typed before the dialog opened never act in it.
TEST(SettingsDialogs, WaitingKeysDiscardedAtOpening) {
    for (const Dialog& d : kDialogs) {
        SCOPED_TRACE(d.name);
        runScript(std::string("key ") + d.openKey + "\nkey b\nkey x\nkey m\nidle 1\nkey c\n");
        expectSettings(d, 3, d.startOption);
    }
}

// A backend on which keys are typed while the left button is held: they wait
// in the keyboard buffer until the program next reads the keyboard.
class KeysDuringHold : public HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    PointerState takePointer() override {
        PointerState state = HeadlessBackend::takePointer();
        if (state.left && !typed_) typed_ = true, buffer_ = {"c", "x"};
        return state;
    }
    bool takeKey(std::string& key) override {
        if (buffer_.empty()) return HeadlessBackend::takeKey(key);
        key = buffer_.front();
        buffer_.erase(buffer_.begin());
        return true;
    }

private:
    bool typed_ = false;
    std::vector<std::string> buffer_;
};

// Keys typed while a click is held never act: they are thrown away with
// the click's choice, whether it hit a region or not.
TEST(SettingsDialogs, KeysTypedDuringAClickDiscarded) {
    for (const char* release : {"120 150", "600 350"}) {
        SCOPED_TRACE(release);
        harness::InProcess session;
        KeysDuringHold keys(std::string("move 120 100\ndown left\nmove ") + release + "\nup left\nidle 1\n");
        installBackend(&keys);
        startUp();
        EXPECT_EQ(session.run(gridSettingsDialog), 0);
        EXPECT_EQ(state::gridSpacing, release[0] == '1' ? 5 : 10);
        EXPECT_EQ(state::gridBinding, 0);
    }
}

// Choosing the value and the option already in force redraws the status
// line each time, as any other choice does.
TEST(SettingsDialogs, ChoosingTheCurrentSettingRedrawsTheStatusLine) {
    void (*const dialogs[])() = {gridSettingsDialog, rotationSettingsDialog, shadingSettingsDialog};
    for (int i = 0; i < 3; ++i) {
        const Dialog& d = kDialogs[i];
        SCOPED_TRACE(d.name);
        harness::InProcess session(std::string("idle 1\nkey ") + char('A' + d.startValue - 1) + "\nidle 1\nkey " +
                                   d.startOption + "\nidle 1\nclick 300 " + (d.startOption == 'X' ? "100" : "200") +
                                   "\nidle 1\nkey q\n");
        startUp();
        session.clearTrace();
        EXPECT_EQ(session.run(dialogs[i]), -1);
        size_t redraws = 0;
        for (const std::string& entry : session.trace()) redraws += entry == "moveTextCursor 22 63";
        EXPECT_EQ(redraws, 3u);
        expectSettings(d, d.startValue, d.startOption);
    }
}

TEST(SettingsDialogs, GridChoicesShowOnlyWithTheGridOn) {
    // [G] switches the grid off; the dialog changes the settings regardless.
    runScript("key g\nidle 1\nkey f\nidle 1\nkey L\nidle 1\nkey x\nidle 1\n");
    EXPECT_EQ(state::gridSpacing, 60);
    EXPECT_EQ(state::gridBinding, 1);
    EXPECT_EQ(textAt(25, 63, 11), "ｸﾞﾘｯﾄﾞ なし");
    EXPECT_EQ(textAt(24, 63, 18), std::string(18, ' '));

    runScript("key g\nidle 1\nkey f\nidle 1\nkey L\nidle 1\nkey x\nidle 1\nkey q\nidle 1\nkey g\nidle 1\n");
    EXPECT_EQ(textAt(24, 63, 18), "ｸﾞﾘｯﾄﾞ 60 ﾄﾞｯﾄ間隔");
    EXPECT_EQ(textAt(25, 63, 18), "ｸﾞﾘｯﾄﾞで移動を束縛");
}

// Everything outside the window stays as the main screen left it.
TEST(SettingsDialogs, OutsideTheWindowUnchanged) {
    runScript("idle 1\n");
    const ScreenModel before = screenModel();

    for (const Dialog& d : kDialogs) {
        SCOPED_TRACE(d.name);
        // Choosing the start values again redraws the status line unchanged.
        const std::string value(1, static_cast<char>('A' + d.startValue - 1));
        runScript(std::string("key ") + d.openKey + "\nidle 1\nkey " + value + "\nidle 1\nkey " + d.startOption +
                  "\nidle 1\n");
        ASSERT_TRUE(dialogOpen());
        const ScreenModel& now = screenModel();
        int changed = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                if (x >= 72 && x <= 558 && y >= 20 && y <= 318) continue;
                changed += now.plane[y][x] != before.plane[y][x];
            }
        EXPECT_EQ(changed, 0) << "dots changed outside the window";
        for (int r = 1; r <= kTextRows; ++r)
            for (int c = 1; c <= kTextColumns; ++c) {
                if (r >= 2 && r <= 20 && c >= 10 && c <= 70) continue;
                const TextCell &a = before.text[r - 1][c - 1], &b = now.text[r - 1][c - 1];
                // The right half of a character standing on columns 70-71 goes
                // with its left half; that is the text layer's business.
                if (c == 71 && a.part == TextCell::RightHalf) continue;
                EXPECT_TRUE(a.code == b.code && a.colour == b.colour && a.part == b.part)
                    << "row " << r << " column " << c;
            }
    }
}

// The window of each dialog: its texts where they belong, in their colours,
// and the geometry of the cells, boxes and lines.
TEST(SettingsDialogs, Drawing) {
    struct Note {
        int row;
        std::string text;  // UTF-8
    };
    struct Texts {
        const char* title;
        const char* firstHeading;
        const char* secondHeading;
        const char* values[12];
        const char* xLabel;
        const char* mLabel;
        std::vector<Note> notes;
        int notesColumn;
        int outlineLeft;
    };
    const Texts kTexts[] = {
        {"グリッドの条件設定",
         "グリッドの間隔",
         "移動についてグリッドによる束縛の有無",
         {"  2", "  3", "  4", "  5", "  6", " 10", " 12", " 15", " 20", " 30", " 40", " 60"},
         " グリッドの点だけに移動可能 ",
         " 自由に移動可能             ",
         {{8, "  キーによる移動は"},
          {9, "ｸﾞﾘｯﾄﾞ間隔ずつなので、速い"},
          {10, "  ﾏｳｽの左ｸﾘｯｸでは"},
          {11, "最も近いｸﾞﾘｯﾄﾞの点に移動する"},
          {14, "  キーによる移動は"},
          {15, "１ﾄﾞｯﾄずつなので、おそい"},
          {16, "  マウスできめ細かい絵が描ける"}},
         36,
         104},
        {"回転アニメーションの条件設定",
         "回転の刻み角度",
         "回転中の音の有無",
         {"0.25", " 0.5", "   1", "   2", "   3", "   4", "   5", "   6", "   9", "  10", "  15", "  20"},
         " 音を鳴らさない             ",
         " １回転毎に音を鳴らす       ",
         {{8, "回転が速くなります"}, {14, "楽しい雰囲気になります"}, {15, "回転がおそくなります"}},
         36,
         103},
        {"立体感表示の条件設定",
         "回転の刻み角度",
         "コントラストの調整",
         {"0.25", " 0.5", "   1", "   2", "   3", "   4", "   5", "   6", "   9", "  10", "  15", "  20"},
         " 弱いコントラスト           ",
         " 強いコントラスト           ",
         {{8, "光源を定位置に固定する"},
          {9, "小さい立体は明暗が付かない場合がある"},
          {10, "画面全体の中の位置によって明るさを決定"},
          {14, "図形の位置と大きさに合わせて光源を移動"},
          {15, "相似形は大小に関わらず、似たような明暗"},
          {16, "少ない階調数（実使用１４階調）を生かす"}},
         32,
         103},
    };
    for (int i = 0; i < 3; ++i) {
        const Dialog& d = kDialogs[i];
        const Texts& t = kTexts[i];
        SCOPED_TRACE(d.name);
        runScript(std::string("key ") + d.openKey + "\nidle 1\n");

        auto expectText = [](int row, int column, const std::string& s, int colour) {
            const std::size_t width = sjis(s).size();
            EXPECT_EQ(textAt(row, column, width), s) << "row " << row << " column " << column;
            for (std::size_t k = 0; k < width; ++k)
                EXPECT_EQ(textColourAt(row, column + static_cast<int>(k)), colour) << s;
        };
        expectText(3, 11, t.title, 7);
        expectText(5, 11, t.firstHeading, 7);
        expectText(5, 31, t.secondHeading, 7);
        for (int n = 1; n <= 12; ++n) {
            const std::string value = t.values[n - 1];
            expectText(6 + n, 14, value, 7);
            const std::string hint = std::string(value.size() == 3 ? "  [" : " [") + char('A' + n - 1) + "]";
            expectText(6 + n, 14 + static_cast<int>(value.size()), hint, 6);
            EXPECT_EQ(textAt(6 + n, 20, 1), std::string(1, char('A' + n - 1)));
        }
        EXPECT_EQ(sjis(t.xLabel).size(), 28u);
        EXPECT_EQ(sjis(t.mLabel).size(), 28u);
        expectText(7, 32, t.xLabel, 7);
        expectText(7, 60, "[X]", 6);
        expectText(13, 32, t.mLabel, 7);
        expectText(13, 60, "[M]", 6);
        expectText(19, 43, "設  定  終  了   ", 7);
        expectText(19, 60, "[Q]", 6);
        for (const Note& note : t.notes) expectText(note.row, t.notesColumn, note.text, 7);
        // Nothing else is written inside the cleared area of a notes row.
        for (const Note& note : t.notes) {
            const std::string row = rowBytes(note.row);
            const std::size_t end = t.notesColumn - 1 + sjis(note.text).size();
            EXPECT_EQ(row.substr(end, 70 - end), std::string(70 - end, ' ')) << note.row;
        }

        // Window, border and lines.
        EXPECT_EQ(dotAt(72, 20), 6);
        EXPECT_EQ(dotAt(558, 318), 6);
        EXPECT_EQ(dotAt(300, 20), 6);
        EXPECT_EQ(dotAt(72, 200), 6);
        EXPECT_EQ(dotAt(80, 30), 2);
        EXPECT_EQ(dotAt(100, 56), 6);
        EXPECT_EQ(dotAt(208, 300), 6);
        EXPECT_EQ(dotAt(208, 57), 6);
        EXPECT_EQ(dotAt(540, 272), 6);
        EXPECT_EQ(dotAt(200, 272), 2);  // the line above the close box starts at the divider
        // Value cells: shared dividing lines, fill from 104, outline from the
        // dialog's left edge.
        for (int n = 1; n <= 12; ++n) {
            const int top = 80 + 16 * n;
            EXPECT_EQ(dotAt(150, top), 6);
            EXPECT_EQ(dotAt(150, top + 8), 5);
            EXPECT_EQ(dotAt(168, top + 8), 6);
            EXPECT_EQ(dotAt(169, top + 8), 2);
            EXPECT_EQ(dotAt(104, top + 8), t.outlineLeft == 104 ? 6 : 5);
            EXPECT_EQ(dotAt(103, top + 8), t.outlineLeft == 103 ? 6 : 2);
            EXPECT_EQ(dotAt(102, top + 8), 2);
        }
        // The top left corner of the first cell: outline and fill edges.
        const bool at103 = t.outlineLeft == 103;
        EXPECT_TRUE(harness::planeMatches(
            currentPlane(), 101, 94,
            {"222222", "222222", at103 ? "226666" : "222666", at103 ? "226555" : "222655", at103 ? "226555" : "222655"},
            std::string("first-cell-") + d.name));
        EXPECT_EQ(dotAt(150, 288), 6);
        EXPECT_EQ(dotAt(150, 289), 2);
        // The three boxes on the right.
        for (int top : {96, 192, 288}) {
            EXPECT_EQ(dotAt(248, top + 5), 6);
            EXPECT_EQ(dotAt(496, top + 5), 6);
            EXPECT_EQ(dotAt(300, top + 15), 6);
            EXPECT_EQ(dotAt(249, top + 1), 5);
            EXPECT_EQ(dotAt(247, top + 5), 2);
            EXPECT_EQ(dotAt(300, top + 16), 2);
        }
    }
}

}  // namespace

namespace {

// The three dialogs one after another in one run of rokuro-headless; the
// settings stay after each [Q] and are the ones the state reports.
TEST(SettingsDialogs, ChoicesSurviveClosingInTheHeadlessRunner) {
    const harness::RunResult run = harness::runHeadless(
        "key f\nidle 1\nkey a\nidle 1\nkey x\nidle 1\nkey q\nidle 1\n"
        "key a\nidle 1\nclick 120 280\nidle 1\nclick 300 200\nidle 1\nclick 300 290\nidle 1\n"
        "key y\nidle 1\nkey b\nidle 1\nkey X\nidle 1\nkey Q\nidle 1\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.state.number("gridSpacing"), 2);
    EXPECT_EQ(run.state.number("gridBinding"), 1);
    EXPECT_EQ(run.state.number("rotationStepIndex"), 12);
    EXPECT_EQ(run.state.number("rotationSound"), 1);
    EXPECT_EQ(run.state.number("shadingStepIndex"), 2);
    EXPECT_EQ(run.state.number("strongContrast"), 0);
    EXPECT_EQ(run.row(22).substr(run.row(22).find("立体")), "立体  淡  0.5ﾟ毎");
    EXPECT_EQ(run.row(23).substr(run.row(23).find("回転  ")), "回転  鳴   20ﾟ毎");
}

}  // namespace

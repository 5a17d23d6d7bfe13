// One place for a command: the key table against the keys the drawing
// screen reads otherwise, the buttons against the key table, and the page
// helper's buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.h"
#include "platform/text/cp932.h"
#include "screen/command_input.h"
#include "screen/keys.h"
#include "screen/main_layout.h"
#include "screen/page.h"
#include "tests/harness.h"

namespace {

bool reserved(char c) { return kReservedKeys.find(c) != std::string_view::npos; }

const KeyCommand* commandOf(char key) {
    for (const KeyCommand& command : commandKeyTable())
        if (command.keys.find(key) != std::string::npos) return &command;
    return nullptr;
}

// A command key on a reserved letter would also move the cursor (or open the
// hint page): only [H] and HELP's own row may read one.
TEST(CommandKeys, NoCommandTakesAReservedKey) {
    for (const KeyCommand& command : commandKeyTable())
        for (char c : command.keys) {
            if (!reserved(c)) continue;
            EXPECT_TRUE(command.action == KeyAction::ArmHorizontal || command.action == KeyAction::Hint)
                << "a command reads the reserved key " << c;
        }
}

TEST(CommandKeys, EveryCursorMoveIsReserved) {
    for (const CursorStep& move : kCursorSteps) EXPECT_TRUE(reserved(move.key)) << move.key;
    EXPECT_TRUE(reserved(kHelpCode));
}

// A button whose key no row of the key table reads would do nothing.
TEST(CommandKeys, EveryButtonOfTheDrawingScreenIsACommand) {
    for (auto buttons : {panelButtons(), toolboxButtons()})
        for (const Button& b : buttons) EXPECT_NE(commandOf(keyText(b.key).back()), nullptr) << b.key;
}

TEST(CommandKeys, EveryReturnedCodeHasOneRow) {
    std::vector<int> codes;
    for (const KeyCommand& command : commandKeyTable())
        if (command.action == KeyAction::Return) codes.push_back(command.code);
    for (std::size_t i = 0; i < codes.size(); ++i)
        for (std::size_t j = i + 1; j < codes.size(); ++j) EXPECT_NE(codes[i], codes[j]);
}

TEST(PageKeys, LettersInEitherCaseSpaceAndTheCursorKeysApart) {
    struct Case {
        std::string key;
        int code;
        bool is;
    } cases[] = {
        {"M", 'M', true},
        {"m", 'M', true},
        {"ﾓ"_sj, 'M', true},
        {std::string("\0M", 2), 'M', false},  // the right key is no M
        {std::string("\0M", 2), kRightKey, true},
        {"M", kRightKey, false},
        {std::string("\0K", 2), kLeftKey, true},
        {std::string("\0H", 2), kUpKey, true},
        {std::string("\0P", 2), kDownKey, true},
        {std::string("\0O", 2), kHelpKey, true},
        {" ", ' ', true},
        {"", ' ', false},
        {"  ", ' ', false},
    };
    for (const Case& c : cases) EXPECT_EQ(isKey(c.key, c.code), c.is) << c.key << " " << c.code;
}

// Three buttons on a page: each is chosen by its key or by a click released
// on it; other keys, clicks beside the buttons and the right button are
// dropped.
TEST(Buttons, ChosenByKeyOrClickReleasedOnThem) {
    static const Button buttons[] = {
        {{0, 384, 135, 399}, 'B', 25, 1, TextId::ReturnButton, "[B]"_sj},
        {{200, 384, 263, 399}, kRightKey, 25, 26, TextId::SlicesDouble, "[→]"_sj},
        {{300, 384, 363, 399}, ' ', 25, 39, TextId::AnimationStopNow, "[Space]"_sj},
    };
    struct Case {
        const char* script;
        int chosen;
    } cases[] = {
        {"key b\n", 'B'},
        {"key x\nkey M\nkey Right\n", kRightKey},
        {"key Space\n", ' '},
        {"click 150 390\nrclick 10 390\nclick 210 390\n", kRightKey},
        {"move 10 390\ndown left\nmove 310 390\nup left\n", ' '},  // where it is released
    };
    for (const PageStyle* style : {&kPageStyle, &kShadedPageStyle}) {
        for (const Case& c : cases) {
            harness::InProcess session(c.script);
            int chosen = -1;
            session.run([&] {
                startUp();
                drawPageButtons(buttons, *style);
                chosen = waitForPageButton("test", buttons, *style);
            });
            EXPECT_EQ(chosen, c.chosen) << c.script;
            EXPECT_EQ(session.row(25).rfind("描画画面に戻る[B]", 0), 0u);
        }
    }
}

}  // namespace

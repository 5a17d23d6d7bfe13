#include "screen/command_input.h"

#include <cmath>
#include <string>

#include "core/globals.h"
#include "core/profile.h"
#include "platform/platform.h"
#include "screen/mouse.h"
#include "screen/status.h"

namespace {

constexpr char kEnter = 13;
constexpr char kBackspace = 8;
constexpr char kEscape = 27;
constexpr char kHelpCode = 79;  // HELP's second character, and the letter "O"

// A screen position rounded to a whole dot for the mouse driver. Positions
// come from vertex coordinates, which a figure file may set to anything, so
// they are kept within the driver's 16-bit range.
int16_t toDot(float v) {
    if (std::isnan(v)) return 0;
    float r = std::nearbyint(v);
    if (r < -32768) r = -32768;
    if (r > 32767) r = 32767;
    return static_cast<int16_t>(r);
}

// What a command key does once it has reached the command table.
enum class KeyAction { Cut, Uncut, Place, Delete, Return, ArmVertical, ArmHorizontal, Back, Hint };

struct KeyCommand {
    std::string keys;  // each byte is one accepted key (CP932)
    KeyAction action;
    int code;  // command code for KeyAction::Return
};

// The command keys in the order they are tested: upper case, lower case and
// the half-width katakana of the same key with the kana lock on.
const KeyCommand* findCommand(char key) {
    static const KeyCommand table[] = {
        {"Cc" + "ｿ"_sj, KeyAction::Cut, 0},
        {"Xx" + "ｻ"_sj, KeyAction::Uncut, 0},
        {{kEnter}, KeyAction::Place, 0},
        {{kBackspace}, KeyAction::Delete, kDeleteVertex},
        {"Zz" + "ﾂｯ"_sj, KeyAction::Return, kRotate},
        {"@~" + "ﾞ"_sj, KeyAction::Return, kEraseAll},
        {{kEscape}, KeyAction::Return, kQuit},
        {"Ww" + "ﾃ"_sj, KeyAction::Return, kSave},
        {"Rr" + "ｽ"_sj, KeyAction::Return, kBrowse},
        {"Dd" + "ｼ"_sj, KeyAction::Return, kDivide},
        {"Tt" + "ｶ"_sj, KeyAction::Return, kShade},
        {"Yy" + "ﾝ"_sj, KeyAction::Return, kShadingSettings},
        {"Aa" + "ﾁ"_sj, KeyAction::Return, kRotationSettings},
        {"Gg" + "ｷ"_sj, KeyAction::Return, kToggleGrid},
        {"Ff" + "ﾊ"_sj, KeyAction::Return, kGridSettings},
        {"Ii" + "ﾆ"_sj, KeyAction::Return, kMeasure},
        {"Ee" + "ｲ"_sj, KeyAction::Return, kExportSolid},
        {"Vv" + "ﾋ"_sj, KeyAction::ArmVertical, 0},
        {"Hh" + "ｸ"_sj, KeyAction::ArmHorizontal, 0},
        {"Bb" + "ｺ"_sj, KeyAction::Back, 0},
        {{kHelpCode}, KeyAction::Hint, 0},
    };
    for (const KeyCommand& command : table)
        if (command.keys.find(key) != std::string::npos) return &command;
    return nullptr;
}

// The key a click on a panel or toolbox cell stands for; 0 for the header
// cells and the panel's top dot row.
char buttonKey(int area, int x, int y) {
    if (area == 2) {
        static const char panel[3][3] = {{0, kHelpCode, 'W'}, {'Z', 'T', 'R'}, {'A', 'Y', kEscape}};
        if (y < 352) return 0;
        return panel[(y - 352) / 16][x / 160];
    }
    static const char toolbox[5][2] = {{0, 'G'}, {'C', 'F'}, {'X', 'D'}, {'V', 'B'}, {'H', '@'}};
    return toolbox[(y - 240) / 16][(x - 336) / 152];
}

// The one-dot cursor on the sheet, restoring the dot it covers when it moves.
struct Cursor {
    float x = 0;
    float y = 0;
    int saved = 0;

    void show(float nx, float ny) {
        x = nx;
        y = ny;
        saved = pointColor(x, y);
        setPoint(x, y, 7);
    }
    void moveTo(float nx, float ny) {
        setPoint(x, y, saved);
        show(nx, ny);
    }
};

// Shows the pointer until both buttons are up; the release position counts.
MouseState waitForRelease() {
    mouseShowCursor();
    MouseState state;
    do {
        state = mouseGetState();
    } while (state.left != 0 || state.right != 0);
    mouseHideCursor();
    return state;
}

}  // namespace

ClickArea classifyClick(int16_t x, int16_t y) {
    if (x >= 17 && x <= 323 && y >= 77 && y <= 323) {
        pointerToButton = 0;
        return {1, static_cast<int16_t>(x < 20 ? 20 : x > 320 ? 320 : x),
                static_cast<int16_t>(y < 80 ? 80 : y > 320 ? 320 : y)};
    }
    if (x >= 0 && x <= 479 && y >= 351 && y <= 399) {
        pointerToButton = 1;
        return {2, x, y};
    }
    if (x >= 336 && x <= 639 && y >= 240 && y <= 319) {
        pointerToButton = 1;
        return {3, x, y};
    }
    pointerToButton = 0;
    return {9, x, y};
}

void getCommand(float previousX, float previousY) {
    const float anchorX = 320 - previousX;
    const float anchorY = 200 - previousY;
    const bool bound = gridVisible == 1 && gridBinding == 1;
    const float step = bound ? gridSpacing : 1;

    float startX = previousX, startY = previousY;
    if (bound) {
        startX = snapToGrid(startX);
        startY = snapToGrid(startY);
    }
    Cursor cursor;
    cursor.show(320 - startX, 200 - startY);

    if (pointerToButton == 0)
        mouseSetPosition(toDot(anchorX), toDot(anchorY));
    else
        mouseSetPosition(lastButtonX, lastButtonY);

    for (;;) {
        // Wait for a key or a button.
        mouseShowCursor();
        std::string key;
        MouseState mouse;
        do {
            key = readKey();
            mouse = mouseGetState();
        } while (key.empty() && mouse.left == 0 && mouse.right == 0);
        mouseHideCursor();

        bool moveByKey = true;
        if (mouse.right != 0) {
            const MouseState release = waitForRelease();
            if (classifyClick(release.x, release.y).area != 1) continue;
            key = std::string(1, kBackspace);
        } else if (mouse.left != 0) {
            const MouseState release = waitForRelease();
            const ClickArea click = classifyClick(release.x, release.y);
            if (click.area == 1) {
                cursor.moveTo(click.x, click.y);
                key = std::string(1, kEnter);
            } else if (click.area == 2 || click.area == 3) {
                lastButtonX = release.x;
                lastButtonY = release.y;
                const char button = buttonKey(click.area, release.x, release.y);
                if (button == 0) continue;
                key = std::string(1, button);
                moveByKey = false;  // clicks skip the cursor movement
            } else {
                continue;
            }
        }

        // A two-character key (cursor keys, HELP) counts by its second one.
        const bool special = key.size() == 2;
        if (special) key.erase(0, 1);
        const char code = key[0];

        if (moveByKey) {
            bool left = false, right = false, up = false, down = false;
            switch (code) {
                case 77: case '6': right = true; break;
                case 75: case '4': left = true; break;
                case 72: case '8': up = true; break;
                case 80: case '2': down = true; break;
                case '1': left = down = true; break;
                case '3': right = down = true; break;
                case '7': left = up = true; break;
                case '9': right = up = true; break;
                default: break;
            }
            if (left || right || up || down) pointerToButton = 0;
            // A step that would leave the sheet is not made.
            if (right && cursor.x + step <= 320) cursor.moveTo(cursor.x + step, cursor.y);
            if (left && cursor.x - step >= 20) cursor.moveTo(cursor.x - step, cursor.y);
            if (down && cursor.y + step <= 320) cursor.moveTo(cursor.x, cursor.y + step);
            if (up && cursor.y - step >= 80) cursor.moveTo(cursor.x, cursor.y - step);
            if (special && code != kHelpCode) continue;
        }

        const KeyCommand* command = findCommand(code);
        if (!command) continue;
        switch (command->action) {
            case KeyAction::Cut: linkPending = 0; break;
            case KeyAction::Uncut: linkPending = 1; break;
            case KeyAction::ArmVertical: verticalNext = 1; break;
            case KeyAction::ArmHorizontal: horizontalNext = 1; break;
            case KeyAction::Hint: toggleHintPage(); break;
            case KeyAction::Back:
                pointerToButton = 0;
                cursor.moveTo(anchorX, anchorY);
                mouseSetPosition(toDot(anchorX), toDot(anchorY));
                break;
            case KeyAction::Delete:
                if (pointCount > 0) {
                    commandCode = kDeleteVertex;
                    return;
                }
                break;
            case KeyAction::Return:
                commandCode = static_cast<float>(command->code);
                return;
            case KeyAction::Place: {
                if (pointCount >= kMaxPoints) break;
                float x = 320 - cursor.x, y = 200 - cursor.y;
                if (bound) {
                    x = snapToGrid(x);
                    y = snapToGrid(y);
                    cursor.moveTo(320 - x, 200 - y);
                }
                if (verticalNext == 1) {
                    x = previousX;
                    verticalNext = 0;
                    cursor.moveTo(320 - x, 200 - y);
                }
                if (horizontalNext == 1) {
                    y = previousY;
                    horizontalNext = 0;
                    cursor.moveTo(320 - x, 200 - y);
                }
                drawCircle(320 - x, 200 - y, 2, 3);
                if (pointCount > 0 && linkPending == 1) drawLine(anchorX, anchorY, 320 - x, 200 - y, 7);
                cursorX = x;
                cursorY = y;
                return;
            }
        }
    }
}

#include "screen/command_input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/services/platform.h"
#include "screen/keys.h"
#include "screen/main_layout.h"
#include "screen/message_row.h"
#include "screen/mouse.h"
#include "screen/screen_keys.h"
#include "screen/status.h"
#include "state/edits.h"
#include "state/globals.h"
#include "state/sheet.h"

namespace {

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

// The command key of a key, or null.
const KeyCommand* findCommand(char key) {
    for (const KeyCommand& command : commandKeyTable())
        if (command.keys.find(key) != std::string::npos) return &command;
    return nullptr;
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
MouseState waitForRelease(MouseState pressed) {
    mouseShowCursor();
    const MouseState state = mouseWaitForRelease(pressed, MouseButtons::Both);
    mouseHideCursor();
    return state;
}

}  // namespace

// Upper case, lower case and the half-width katakana of the same key with the
// kana lock on (commandKeys); no new command takes a key that keys.h reserves.
std::span<const KeyCommand> commandKeyTable() {
    static const KeyCommand table[] = {
        {commandKeys('C'), KeyAction::Cut, 0},
        {commandKeys('X'), KeyAction::Uncut, 0},
        {{kEnterKey}, KeyAction::Place, 0},
        {{kBackspaceKey}, KeyAction::Delete, kDeleteVertex},
        {commandKeys('Z'), KeyAction::Return, kRotate},
        {"@~" + "ﾞ"_sj, KeyAction::Return, kEraseAll},  // the key right of P
        {{kEscapeKey}, KeyAction::Return, kQuit},
        {commandKeys('W'), KeyAction::Return, kSave},
        {commandKeys('R'), KeyAction::Return, kBrowse},
        {commandKeys('D'), KeyAction::Return, kDivide},
        {commandKeys('T'), KeyAction::Return, kShade},
        {commandKeys('Y'), KeyAction::Return, kShadingSettings},
        {commandKeys('A'), KeyAction::Return, kRotationSettings},
        {commandKeys('G'), KeyAction::Return, kToggleGrid},
        {commandKeys('F'), KeyAction::Return, kGridSettings},
        {commandKeys('I'), KeyAction::Return, kMeasure},
        {commandKeys('E'), KeyAction::Return, kExportSolid},
        // Undo and redo, also as Ctrl+Z and Ctrl+Y (the window sends
        // Ctrl+Shift+Z as Ctrl+Y).
        {commandKeys('U') + kCtrlZKey, KeyAction::Step, kUndo},
        {commandKeys('J') + kCtrlYKey, KeyAction::Step, kRedo},
        {commandKeys('N'), KeyAction::Return, kSlices},
        {commandKeys('S'), KeyAction::Return, kCutaway},
        {commandKeys('V'), KeyAction::ArmVertical, 0},
        {commandKeys('H'), KeyAction::ArmHorizontal, 0},
        {commandKeys('B'), KeyAction::Back, 0},
        {{kHelpCode}, KeyAction::Hint, 0},
        {"?", KeyAction::Return, kKeyList},
    };
    return table;
}

ClickArea classifyClick(int16_t x, int16_t y) {
    if (kSheetClickArea.contains(x, y)) {
        state::pointerToButton = 0;
        return {ScreenArea::Sheet, static_cast<int16_t>(std::clamp<int>(x, kSheet.left, kSheet.right)),
                static_cast<int16_t>(std::clamp<int>(y, kSheet.top, kSheet.bottom))};
    }
    if (kPanelClickArea.contains(x, y)) {
        state::pointerToButton = 1;
        return {ScreenArea::Panel, x, y};
    }
    if (kToolboxClickArea.contains(x, y)) {
        state::pointerToButton = 1;
        return {ScreenArea::Toolbox, x, y};
    }
    state::pointerToButton = 0;
    return {ScreenArea::Nowhere, x, y};
}

void getCommand(float previousX, float previousY) {
    const float anchorX = sheetToScreenX(previousX);
    const float anchorY = sheetToScreenY(previousY);
    const bool bound = state::gridVisible == 1 && state::gridBinding == 1;
    const float step = bound ? state::gridSpacing : 1;

    float startX = previousX, startY = previousY;
    if (bound) {
        startX = snapToGrid(startX);
        startY = snapToGrid(startY);
    }
    Cursor cursor;
    cursor.show(sheetToScreenX(startX), sheetToScreenY(startY));

    if (state::pointerToButton == 0)
        mouseSetPosition(toDot(anchorX), toDot(anchorY));
    else
        mouseSetPosition(state::lastButtonX, state::lastButtonY);

    showDrawingScreenKeys();
    for (;;) {
        // Wait for a key or a button.
        mouseShowCursor();
        auto [key, mouse] = waitForKeyOrPress(MouseButtons::Both);
        mouseHideCursor();

        bool moveByKey = true;
        if (mouse.right != 0) {
            const MouseState release = waitForRelease(mouse);
            if (classifyClick(release.x, release.y).area != ScreenArea::Sheet) continue;
            key = std::string(1, kBackspaceKey);
        } else if (mouse.left != 0) {
            const MouseState release = waitForRelease(mouse);
            const ClickArea click = classifyClick(release.x, release.y);
            if (click.area == ScreenArea::Sheet) {
                cursor.moveTo(click.x, click.y);
                key = std::string(1, kEnterKey);
            } else if (click.area == ScreenArea::Panel || click.area == ScreenArea::Toolbox) {
                state::lastButtonX = release.x;
                state::lastButtonY = release.y;
                const int button = buttonKeyAt(
                    click.area == ScreenArea::Panel ? panelButtons() : toolboxButtons(), release.x, release.y);
                if (button == 0) continue;
                key = keyText(button);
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
            for (const CursorStep& move : kCursorSteps) {
                if (move.key != code) continue;
                state::pointerToButton = 0;
                // A step that would leave the sheet on its side is not made.
                const float x = cursor.x + move.dx * step, y = cursor.y + move.dy * step;
                if (move.dx > 0 ? x <= kSheet.right : move.dx < 0 && x >= kSheet.left) cursor.moveTo(x, cursor.y);
                if (move.dy > 0 ? y <= kSheet.bottom : move.dy < 0 && y >= kSheet.top) cursor.moveTo(cursor.x, y);
            }
            if (special && code != kHelpCode) continue;
        }

        const KeyCommand* command = findCommand(code);
        if (!command) continue;
        switch (command->action) {
            case KeyAction::Cut:
            case KeyAction::Uncut:
                state::beginEdit();
                state::linkPending = command->action == KeyAction::Cut ? 0 : 1;
                state::endEdit();
                break;
            case KeyAction::ArmVertical: state::verticalNext = 1; break;
            case KeyAction::ArmHorizontal: state::horizontalNext = 1; break;
            case KeyAction::Hint: toggleHintPage(); break;
            case KeyAction::Back:
                state::pointerToButton = 0;
                cursor.moveTo(anchorX, anchorY);
                mouseSetPosition(toDot(anchorX), toDot(anchorY));
                break;
            case KeyAction::Delete:
                if (state::pointCount > 0) {
                    state::commandCode = kDeleteVertex;
                    return;
                }
                break;
            case KeyAction::Return:
                state::commandCode = static_cast<float>(command->code);
                return;
            case KeyAction::Step: {
                // With nothing to undo or redo the key only says so.
                const bool redo = command->code == kRedo;
                const EditHistory& history = state::editHistory();
                if ((redo ? history.redoCount() : history.undoCount()) == 0) {
                    showMessage(nothingToStepText(redo), 4);
                    break;
                }
                state::commandCode = static_cast<float>(command->code);
                return;
            }
            case KeyAction::Place: {
                if (state::pointCount >= kMaxPoints) break;
                // The edit starts before [V] and [H] are used up; the command
                // loop ends it once the vertex is added.
                state::beginEdit();
                float x = screenToSheetX(cursor.x), y = screenToSheetY(cursor.y);
                if (bound) {
                    x = snapToGrid(x);
                    y = snapToGrid(y);
                    cursor.moveTo(sheetToScreenX(x), sheetToScreenY(y));
                }
                if (state::verticalNext == 1) {
                    x = previousX;
                    state::verticalNext = 0;
                    cursor.moveTo(sheetToScreenX(x), sheetToScreenY(y));
                }
                if (state::horizontalNext == 1) {
                    y = previousY;
                    state::horizontalNext = 0;
                    cursor.moveTo(sheetToScreenX(x), sheetToScreenY(y));
                }
                drawCircle(sheetToScreenX(x), sheetToScreenY(y), 2, 3);
                if (state::pointCount > 0 && state::linkPending == 1)
                    drawLine(anchorX, anchorY, sheetToScreenX(x), sheetToScreenY(y), 7);
                state::cursorX = x;
                state::cursorY = y;
                return;
            }
        }
    }
}

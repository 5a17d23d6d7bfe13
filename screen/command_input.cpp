#include "screen/command_input.h"

#include <algorithm>
#include <cmath>
#include <optional>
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
        {commandKeys('L'), KeyAction::Return, kChooseAxis},
        {commandKeys('Q'), KeyAction::Return, kFormula},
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

namespace {

// One call of getCommand: where the last vertex is, how far a cursor key
// moves, and the cursor.
struct Input {
    float previousX, previousY;  // the last vertex, sheet coordinates
    float anchorX, anchorY;      // the same on the screen
    bool bound;                  // the grid binds the cursor
    float step;                  // dots per cursor key
    Cursor cursor;
};

// A key the drawing screen acts on: read from the keyboard or made from a
// click (then the cursor keys do not move the cursor).
struct TypedKey {
    std::string key;
    bool moveByKey;
};

// Waits for a key or a click and returns the key it stands for: a right
// click on the sheet is BS, a left click there moves the cursor and is
// Enter, a click on a button is its key. Nothing for a click elsewhere.
std::optional<TypedKey> readKeyOrClick(Input& in) {
    mouseShowCursor();
    auto [key, mouse] = waitForKeyOrPress(MouseButtons::Both);
    mouseHideCursor();

    if (mouse.right != 0) {
        const MouseState release = waitForRelease(mouse);
        if (classifyClick(release.x, release.y).area != ScreenArea::Sheet) return std::nullopt;
        return TypedKey{std::string(1, kBackspaceKey), true};
    }
    if (mouse.left != 0) {
        const MouseState release = waitForRelease(mouse);
        const ClickArea click = classifyClick(release.x, release.y);
        if (click.area == ScreenArea::Sheet) {
            in.cursor.moveTo(click.x, click.y);
            return TypedKey{std::string(1, kEnterKey), true};
        }
        if (click.area != ScreenArea::Panel && click.area != ScreenArea::Toolbox) return std::nullopt;
        state::lastButtonX = release.x;
        state::lastButtonY = release.y;
        const int button =
            buttonKeyAt(click.area == ScreenArea::Panel ? panelButtons() : toolboxButtons(), release.x, release.y);
        if (button == 0) return std::nullopt;
        return TypedKey{keyText(button), false};  // clicks skip the cursor movement
    }
    return TypedKey{key, true};
}

// Moves the cursor by a cursor key or a ten-key digit (code is a
// two-character key's second character).
void stepCursor(Input& in, char code) {
    for (const CursorStep& move : kCursorSteps) {
        if (move.key != code) continue;
        state::pointerToButton = 0;
        // A step that would leave the sheet on its side is not made.
        Cursor& cursor = in.cursor;
        const float x = cursor.x + move.dx * in.step, y = cursor.y + move.dy * in.step;
        if (move.dx > 0 ? x <= kSheet.right : move.dx < 0 && x >= kSheet.left) cursor.moveTo(x, cursor.y);
        if (move.dy > 0 ? y <= kSheet.bottom : move.dy < 0 && y >= kSheet.top) cursor.moveTo(cursor.x, y);
    }
}

// Enter: the new vertex where the cursor is (snapped to the grid, made
// vertical or horizontal as armed), its marker and its segment drawn; false
// when the profile is full.
bool placeVertex(Input& in) {
    if (state::pointCount >= kMaxPoints) return false;
    // The edit starts before [V] and [H] are used up; the command loop ends
    // it once the vertex is added.
    state::beginEdit();
    Cursor& cursor = in.cursor;
    float x = screenToSheetX(cursor.x), y = screenToSheetY(cursor.y);
    if (in.bound) {
        x = snapToGrid(x);
        y = snapToGrid(y);
        cursor.moveTo(sheetToScreenX(x), sheetToScreenY(y));
    }
    if (state::verticalNext == 1) {
        x = in.previousX;
        state::verticalNext = 0;
        cursor.moveTo(sheetToScreenX(x), sheetToScreenY(y));
    }
    if (state::horizontalNext == 1) {
        y = in.previousY;
        state::horizontalNext = 0;
        cursor.moveTo(sheetToScreenX(x), sheetToScreenY(y));
    }
    drawCircle(sheetToScreenX(x), sheetToScreenY(y), 2, 3);
    if (state::pointCount > 0 && state::linkPending == 1)
        drawLine(in.anchorX, in.anchorY, sheetToScreenX(x), sheetToScreenY(y), 7);
    state::cursorX = x;
    state::cursorY = y;
    return true;
}

// Carries out a command key: true when it ends getCommand with a command
// code, false when it acted on the screen (or did nothing) and the next key
// is read.
bool runCommandKey(Input& in, const KeyCommand& command) {
    switch (command.action) {
        case KeyAction::Cut:
        case KeyAction::Uncut:
            state::beginEdit();
            state::linkPending = command.action == KeyAction::Cut ? 0 : 1;
            state::endEdit();
            return false;
        case KeyAction::ArmVertical: state::verticalNext = 1; return false;
        case KeyAction::ArmHorizontal: state::horizontalNext = 1; return false;
        case KeyAction::Hint: toggleHintPage(); return false;
        case KeyAction::Back:
            state::pointerToButton = 0;
            in.cursor.moveTo(in.anchorX, in.anchorY);
            mouseSetPosition(toDot(in.anchorX), toDot(in.anchorY));
            return false;
        case KeyAction::Delete:
            if (state::pointCount == 0) return false;
            state::commandCode = kDeleteVertex;
            return true;
        case KeyAction::Return: state::commandCode = static_cast<float>(command.code); return true;
        case KeyAction::Step: {
            // With nothing to undo or redo the key only says so.
            const bool redo = command.code == kRedo;
            const EditHistory& history = state::editHistory();
            if ((redo ? history.redoCount() : history.undoCount()) == 0) {
                showMessage(nothingToStepText(redo), 4);
                return false;
            }
            state::commandCode = static_cast<float>(command.code);
            return true;
        }
        case KeyAction::Place: return placeVertex(in);
    }
    return false;
}

}  // namespace

void getCommand(float previousX, float previousY) {
    const bool bound = state::gridVisible == 1 && state::gridBinding == 1;
    Input in{previousX,
             previousY,
             sheetToScreenX(previousX),
             sheetToScreenY(previousY),
             bound,
             bound ? state::gridSpacing : 1,
             {}};

    float startX = previousX, startY = previousY;
    if (bound) {
        startX = snapToGrid(startX);
        startY = snapToGrid(startY);
    }
    in.cursor.show(sheetToScreenX(startX), sheetToScreenY(startY));

    if (state::pointerToButton == 0)
        mouseSetPosition(toDot(in.anchorX), toDot(in.anchorY));
    else
        mouseSetPosition(state::lastButtonX, state::lastButtonY);

    showDrawingScreenKeys();
    for (;;) {
        std::optional<TypedKey> typed = readKeyOrClick(in);
        if (!typed) continue;
        std::string& key = typed->key;

        // A two-character key (cursor keys, HELP) counts by its second one.
        const bool special = key.size() == 2;
        if (special) key.erase(0, 1);
        const char code = key[0];

        if (typed->moveByKey) {
            stepCursor(in, code);
            if (special && code != kHelpCode) continue;
        }

        const KeyCommand* command = findCommand(code);
        if (command && runCommandKey(in, *command)) return;
    }
}

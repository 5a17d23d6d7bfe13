// The input routine of the drawing screen: cursor, mouse and command keys.
// A command is its code below, its row in the key table
// (command_input.cpp) and its operation in the command loop's dispatch
// (core/program.cpp); a button for it is a row in main_layout.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Command codes getCommand leaves in state::commandCode.
enum CommandCode {
    kAddVertex = 0,
    kDeleteVertex = 1,
    kRotate = 2,
    kEraseAll = 3,
    kQuit = 4,
    kSave = 5,
    kBrowse = 6,
    kDivide = 7,
    kShade = 8,
    kShadingSettings = 9,
    kRotationSettings = 10,
    kToggleGrid = 11,
    kGridSettings = 12,
    kMeasure = 13,
    kExportSolid = 14,
    kUndo = 15,
    kRedo = 16,
    kSlices = 17,
    kCutaway = 18,
    kKeyList = 19,
    kChooseAxis = 20,  // [L]: the axis the profile turns about
    kFormula = 21,     // [Q]: a figure from formulas
};

// Waits for a command; sets commandCode to one of the codes above: 0 with
// cursorX/cursorY holding a new vertex.
void getCommand(float previousX, float previousY);

// What a command key does once getCommand has read it: most return their
// command code, a few act at once on the drawing screen.
// Step is undo or redo: it returns its code only when there is something
// to undo or redo.
enum class KeyAction { Cut, Uncut, Place, Delete, Return, Step, ArmVertical, ArmHorizontal, Back, Hint };

struct KeyCommand {
    std::string keys;  // each byte is one accepted key (CP932)
    KeyAction action;
    int code;  // command code for KeyAction::Return and KeyAction::Step
};

// The command keys in the order they are tested.
std::span<const KeyCommand> commandKeyTable();

enum class ScreenArea { Sheet, Panel, Toolbox, Nowhere };

struct ClickArea {
    ScreenArea area;
    int16_t x;  // for the sheet, the position moved onto it
    int16_t y;
};
// Where a click released at (x, y) counts; sets pointerToButton.
ClickArea classifyClick(int16_t x, int16_t y);

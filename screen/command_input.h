// The input routine of the drawing screen: cursor, mouse and command keys.
#pragma once

#include <cstdint>

// Waits for a command; sets commandCode (1..15), or leaves it 0 with
// cursorX/cursorY holding a new vertex.
void getCommand(float previousX, float previousY);

enum class ScreenArea { Sheet, Panel, Toolbox, Nowhere };

struct ClickArea {
    ScreenArea area;
    int16_t x;  // for the sheet, the position moved onto it
    int16_t y;
};
// Where a click released at (x, y) counts; sets pointerToButton.
ClickArea classifyClick(int16_t x, int16_t y);

// The input routine of the drawing screen: cursor, mouse and command keys.
#pragma once

#include <cstdint>

// Waits for a command; sets commandCode (1..12), or leaves it 0 with
// cursorX/cursorY holding a new vertex.
void getCommand(float previousX, float previousY);

struct ClickArea {
    int area;  // 1 sheet, 2 operation panel, 3 toolbox, 9 nowhere
    int16_t x; // clamped position for area 1
    int16_t y;
};
ClickArea classifyClick(int16_t x, int16_t y);

// Placeholder entry until the drawing screen lands: sets up the screen and
// the mouse, shows a test picture and waits for ESC.
#include "core/program.h"

#include "core/globals.h"
#include "platform/platform.h"
#include "screen/mouse.h"

void toggleGrid() { gridVisible = gridVisible == 0 ? 1 : 0; }
void drawPointCount() {}

int runProgram() {
    try {
        setStateDumper(&globalsJson);
        selectScreenMode();
        mouseReset();
        mouseSetRange(0, 0, 399, 639);
        fillBox(0, 0, 318, 16, 3);
        setTextColor(0);
        moveTextCursor(1, 1);
        printText(" ミラフォルテンバーグス"_sj);
        fillBox(20, 80, 320, 320, 5);
        drawLine(320, 24, 320, 345, 2);
        setTextColor(11);
        moveTextCursor(3, 1);
        printText("    回転軸    "_sj);
        for (;;) {
            std::string key = readKey();
            mouseGetState();
            if (key == "\x1b") break;
        }
        clearScreen();
        setTextColor(7);
        return 0;
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

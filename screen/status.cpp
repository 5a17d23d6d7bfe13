/*
 * Writes the settings read-out and switches the drawing help on and off, both as text at fixed
 * rows and columns. The read-out takes its values from the global state when called, so a changed
 * setting shows only after another call. toggleHintPage both tests and updates state::hintVisible,
 * and hiding paints the area with colour 0 without restoring what was beneath.
 */
#include "screen/status.h"

#include <cstdio>
#include <string>

#include "platform/services/platform.h"
#include "screen/main_layout.h"
#include "state/globals.h"

namespace {

// A step angle as it reads in the status line: shortest decimal form with a
// leading zero, right-aligned in 4 columns (" 0.5", "0.25", "  20").
std::string stepAngleText(int16_t index) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%4g", static_cast<double>(stepAngleTable[index]));
    return buffer;
}

std::string spacingText(float spacing) {
    char buffer[32];
    // Rounds to whole dots in at least two columns, so 8 reads " 8" and lines up with "16".
    std::snprintf(buffer, sizeof buffer, "%2.0f", static_cast<double>(spacing));
    return buffer;
}

}  // namespace

void drawStatusLine() {
    setTextColor(6);

    moveTextCursor(22, 63);
    printText(state::strongContrast != 0 ? "立体  鮮 "_sj : "立体  淡 "_sj);
    printText(stepAngleText(state::shadingStepIndex));
    printText("ﾟ毎"_sj);

    moveTextCursor(23, 63);
    printText(state::rotationSound != 0 ? "回転  鳴 "_sj : "回転  静 "_sj);
    printText(stepAngleText(state::rotationStepIndex));
    printText("ﾟ毎"_sj);

    if (state::gridVisible == 1) {
        moveTextCursor(24, 63);
        printText("ｸﾞﾘｯﾄﾞ "_sj);
        printText(spacingText(state::gridSpacing));
        printText(" ﾄﾞｯﾄ間隔"_sj);
        moveTextCursor(25, 63);
        // The trailing blanks bring this wording to 18 columns, the width of the other, so nothing
        // of the old text is left after a switch.
        printText(state::gridBinding == 1 ? "ｸﾞﾘｯﾄﾞで移動を束縛"_sj : "自由に移動可能    "_sj);
    } else {
        moveTextCursor(25, 63);
        printText("ｸﾞﾘｯﾄﾞ なし"_sj);
    }
}

void toggleHintPage() {
    if (state::hintVisible == 0) {
        const Rect& box = kHintPageBox;
        drawBox(box.left, box.top, box.right, box.bottom, 3);
        // One dot inside on each side, so the fill leaves the frame just drawn standing.
        fillBox(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, 5);

        setTextColor(6);
        moveTextCursor(1, 42);
        printText("---"_sj);
        printText("描画シート上での基本的描画方法"_sj);
        printText("----"_sj);

        setTextColor(7);
        // Only addresses are kept here, so the strings that _sj yields must outlive this
        // statement.
        const std::string* drawingHelp[] = {
            &"①図形を描き始める位置へ移動"_sj,
            &"②最初の頂点の位置を決定"_sj,
            &"③次の頂点の位置へ移動"_sj,
            &"④次の頂点の位置を決定して線分を引く"_sj,
            &"⑤上の③と④を繰り返して図形を描く"_sj,
            &" 移動…矢印キー，テンキー，マウス使用"_sj,
            &" 決定…リターンキー，マウスの左ボタン"_sj,
            &"[BS]キーまたはマウスの右ボタン"_sj,
            &" …直前の頂点を消す。繰り返し消去可能"_sj,
        };
        // The nine lines take rows 2 to 10, just above the second heading on row 11.
        int row = 2;
        for (const std::string* line : drawingHelp) {
            moveTextCursor(row++, 42);
            printText(*line);
        }

        setTextColor(6);
        moveTextCursor(11, 42);
        printText("---"_sj);
        printText("操作パネル・ﾂｰﾙﾎﾞｯｸｽの利用方法"_sj);
        printText("----"_sj);

        setTextColor(7);
        moveTextCursor(12, 42);
        printText("[ ]内に、薄く表示されているキーを押す"_sj);
        moveTextCursor(13, 42);
        printText("か、使いたい機能の所へマウスを動かし、"_sj);
        moveTextCursor(14, 42);
        printText("　　マウスの左ボタンを押す"_sj);

        state::hintVisible = 1;
    } else {
        // One dot wider on the left, as it always was.
        fillBox(kHintPageBox.left - 1, kHintPageBox.top, kHintPageBox.right, kHintPageBox.bottom, 0);
        setTextColor(0);
        // These 38 blanks cover columns 42 to 79, and the loop runs over the 14 rows the help text
        // uses.
        const std::string blanks(79 - 42 + 1, ' ');
        for (int row = 1; row <= 14; ++row) {
            moveTextCursor(row, 42);
            printText(blanks);
        }
        state::hintVisible = 0;
    }
}

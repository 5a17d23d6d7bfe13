/*
 * Holds the button tables of the drawing screen, each row tying a frame cell to a key code and a
 * text position. The rectangles follow the frame constants, but rows and columns are written out,
 * so moving a frame means changing both. Cell (0, 0) has no row in either table because the
 * frame's title stands there.
 */
#include "screen/main_layout.h"

#include "platform/text/cp932.h"
#include "screen/keys.h"

// Cell (1, 0) spans dots 160 to 319 across and 352 to 367 down, matching text column 21 (20 x 8)
// and row 23 (22 x 16).
std::span<const Button> panelButtons() {
    static const Button buttons[] = {
        {kPanelFrame.cell(1, 0), kHelpKey, 23, 21, " ヒント ON/OFF"_sj, "[HELP]"_sj},
        {kPanelFrame.cell(2, 0), 'W', 23, 41, " 保 存          "_sj, " [W]"_sj},
        {kPanelFrame.cell(0, 1), 'Z', 24, 1, " 回転ｱﾆﾒｰｼｮﾝ実行"_sj, " [Z]"_sj},
        {kPanelFrame.cell(1, 1), 'T', 24, 21, " 立体感表示 実行"_sj, " [T]"_sj},
        {kPanelFrame.cell(2, 1), 'R', 24, 41, " 読 込・DIR移動 "_sj, " [R]"_sj},
        {kPanelFrame.cell(0, 2), 'A', 25, 1, "   〃　 条件設定"_sj, " [A]"_sj},
        {kPanelFrame.cell(1, 2), 'Y', 25, 21, "   〃 　条件設定"_sj, " [Y]"_sj},
        {kPanelFrame.cell(2, 2), kEscapeKey, 25, 41, " ** 全て終了  "_sj, " [ESC]"_sj},
    };
    return buttons;
}

std::span<const Button> toolboxButtons() {
    // Button holds references to its strings; the _sj strings are static, so they last as long as
    // the table.
    static const Button buttons[] = {
        {kToolboxFrame.cell(1, 0), 'G', 16, 62, " ｸﾞﾘｯﾄﾞ ON/OFF"_sj, " [G]"_sj},
        {kToolboxFrame.cell(0, 1), 'C', 17, 43, " 直前頂点で切断"_sj, "[C]"_sj},
        {kToolboxFrame.cell(1, 1), 'F', 17, 62, "  〃  条件設定"_sj, " [F]"_sj},
        {kToolboxFrame.cell(0, 2), 'X', 18, 43, "    〃 切断取消"_sj, "[X]"_sj},
        {kToolboxFrame.cell(1, 2), 'D', 18, 62, " 直前線分ｎ等分"_sj, "[D]"_sj},
        {kToolboxFrame.cell(0, 3), 'V', 19, 43, " 次に垂直線分"_sj, "  [V]"_sj},
        {kToolboxFrame.cell(1, 3), 'B', 19, 62, " 直前頂点に戻る"_sj, "[B]"_sj},
        {kToolboxFrame.cell(0, 4), 'H', 20, 43, " 次に水平線分"_sj, "  [H]"_sj},
        {kToolboxFrame.cell(1, 4), '@', 20, 62, " ** 全点消去  "_sj, " [@]"_sj},
    };
    return buttons;
}

/*
 * Holds the button tables of the drawing screen's two frames. Each row ties a frame cell to a key
 * code; a click there becomes that key's text and is looked up in commandKeyTable, so a key
 * missing from that table would do nothing.
 */
#include "screen/main_layout.h"

#include "platform/text/cp932.h"
#include "screen/keys.h"

std::span<const Button> panelButtons() {
    // Cell (0, 0) is left to the title. cell(1, 0) covers dots 160 to 319 across and 352 to 367
    // down, which is where text column 21 of row 23 starts.
    static const Button buttons[] = {
        {kPanelFrame.cell(1, 0), kHelpKey, 23, 21, TextId::ButtonHint, "[HELP]"_sj},
        {kPanelFrame.cell(2, 0), 'W', 23, 41, TextId::ButtonSave, " [W]"_sj},
        {kPanelFrame.cell(0, 1), 'Z', 24, 1, TextId::ButtonAnimation, " [Z]"_sj},
        {kPanelFrame.cell(1, 1), 'T', 24, 21, TextId::ButtonShading, " [T]"_sj},
        {kPanelFrame.cell(2, 1), 'R', 24, 41, TextId::ButtonLoad, " [R]"_sj},
        {kPanelFrame.cell(0, 2), 'A', 25, 1, TextId::ButtonAnimationSettings, " [A]"_sj},
        {kPanelFrame.cell(1, 2), 'Y', 25, 21, TextId::ButtonShadingSettings, " [Y]"_sj},
        {kPanelFrame.cell(2, 2), kEscapeKey, 25, 41, TextId::ButtonQuit, " [ESC]"_sj},
    };
    return buttons;
}

std::span<const Button> toolboxButtons() {
    // Label positions are separate numbers, so moving a button to another cell means changing its
    // row and column too.
    static const Button buttons[] = {
        {kToolboxFrame.cell(1, 0), 'G', 16, 62, TextId::ButtonGrid, " [G]"_sj},
        {kToolboxFrame.cell(0, 1), 'C', 17, 43, TextId::ButtonCut, "[C]"_sj},
        {kToolboxFrame.cell(1, 1), 'F', 17, 62, TextId::ButtonGridSettings, " [F]"_sj},
        {kToolboxFrame.cell(0, 2), 'X', 18, 43, TextId::ButtonUncut, "[X]"_sj},
        {kToolboxFrame.cell(1, 2), 'D', 18, 62, TextId::ButtonDivide, "[D]"_sj},
        {kToolboxFrame.cell(0, 3), 'V', 19, 43, TextId::ButtonVertical, "  [V]"_sj},
        {kToolboxFrame.cell(1, 3), 'B', 19, 62, TextId::ButtonBack, "[B]"_sj},
        {kToolboxFrame.cell(0, 4), 'H', 20, 43, TextId::ButtonHorizontal, "  [H]"_sj},
        {kToolboxFrame.cell(1, 4), '@', 20, 62, TextId::ButtonEraseAll, " [@]"_sj},
    };
    return buttons;
}

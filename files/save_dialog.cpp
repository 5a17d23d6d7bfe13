#include "files/save_dialog.h"

#include "files/figure_io.h"
#include "platform/dos/dosfs.h"
#include "platform/services/platform.h"
#include "screen/keys.h"
#include "state/globals.h"

namespace {

const std::string kBlankHalfRow(40, ' ');

void clearRow(int row) {
    moveTextCursor(row, 1);
    printText(kBlankHalfRow);
    moveTextCursor(row, 1);
}

// Asks for a new data name under the cancel hint; the reply becomes dataName.
void askDataName(const std::string& hint) {
    setTextColor(10);
    clearRow(4);
    printText(hint);
    setTextColor(11);
    clearRow(3);
    state::dataName = inputLine("データ名を入れて下さい。"_sj, InputKind::Text).text;
}

}  // namespace

void saveFigureDialog() {
    if (state::pointCount < 2) return;
    fillBox(0, 30, 319, 63, 0);
    const std::string previousName = state::dataName;

    if (state::dataName.empty()) {
        askDataName("　　（リターンキーのみで保存中止）"_sj);
    } else {
        std::string reply;
        do {
            setTextColor(11);
            moveTextCursor(4, 1);
            printLine(" by Xerbo Talmic");
            clearRow(4);
            reply = inputLine("同じデータ名で保存しますか(Y?, N?)"_sj, InputKind::Text).text;
        } while (!isCommandKey(reply, 'Y') && !isCommandKey(reply, 'N'));
        if (isCommandKey(reply, 'N')) askDataName("（リターンキーのみで保存中止）"_sj);
    }

    if (state::dataName.empty()) {
        state::dataName = previousName;
        return;
    }
    // Cut to 8 bytes, never through the middle of a two-byte character.
    state::dataName = cutToBytes(state::dataName, 8);
    if (FileError error = writeFigureFile(state::dataName + ".qzt"); error != FileError::None) {
        state::dataName = previousName;
        reportFileError(error);
    }
}

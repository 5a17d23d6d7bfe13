#include "solid/export_dialog.h"

#include "core/globals.h"
#include "files/figure_file.h"
#include "platform/dosfs.h"
#include "platform/platform.h"
#include "screen/mouse.h"
#include "solid/geometry.h"
#include "solid/mesh.h"

namespace {

const std::string kBlankHalfRow(40, ' ');

void clearRow(int row) {
    moveTextCursor(row, 1);
    printText(kBlankHalfRow);
    moveTextCursor(row, 1);
}

std::string askName(const std::string& hint) {
    setTextColor(10);
    clearRow(4);
    printText(hint);
    setTextColor(11);
    clearRow(3);
    return inputLine("データ名を入れて下さい。"_sj, InputKind::Text).text;
}

// The save dialog's question: the data name, or a new name when there is none
// or the user declines it. "" when the user cancels with Enter alone.
std::string askFileName() {
    fillBox(0, 30, 319, 63, 0);
    if (dataName.empty()) return askName("　　（リターンキーのみで保存中止）"_sj);
    for (;;) {
        setTextColor(11);
        clearRow(4);
        const std::string reply = inputLine("同じデータ名で保存しますか(Y?, N?)"_sj, InputKind::Text).text;
        if (reply == "Y" || reply == "y" || reply == "ﾝ"_sj) return dataName;
        if (reply == "N" || reply == "n" || reply == "ﾐ"_sj) return askName("（リターンキーのみで保存中止）"_sj);
    }
}

const std::string& refusalMessage(int code) {
    if (code == kRefusedCrossesAxis) return "軸の反対側に点があるので、立体のファイルは作れません"_sj;
    if (code == kRefusedNoVolume) return "中身のある立体がないので、立体のファイルは作れません"_sj;
    if (code == kRefusedTooLarge) return "立体が大きすぎて、立体のファイルに書けません"_sj;
    return fileErrorMessage(code);
}

// The message on row 23 in red on a black band, until a key or a click.
void reportRefusal(int code) {
    fillBox(0, 352, 639, 367, 0);
    setTextColor(7);
    moveTextCursor(23, 1);
    printText(std::string(80, ' '));
    setTextColor(4);
    moveTextCursor(23, 1);
    printText(refusalMessage(code));
    mouseShowCursor();
    for (;;) {
        const std::string key = readKey();
        if (mouseGetState().left) {
            while (mouseGetState().left) {
            }
            break;
        }
        if (!key.empty()) break;
    }
    mouseHideCursor();
}

int refusal(const SolidMeasure& m) {
    if (m.anyCrossesAxis) return kRefusedCrossesAxis;
    for (const SolidPiece& piece : m.pieces)
        if (piece.volume > 0) return 0;
    return kRefusedNoVolume;
}

}  // namespace

int writeSolidFile(const std::string& dosName, int steps) {
    const SolidMeasure m = measureSolid(profile);
    if (int refused = refusal(m)) return refused;
    const std::string bytes = stlBytes(buildSolidMesh(m, steps, 1), dosName + ", " + std::to_string(steps) + " steps, 1 mm per dot");
    if (bytes.empty()) return kRefusedTooLarge;
    return replaceDosFile(dosName, bytes);
}

void exportSolidDialog() {
    if (pointCount < 2) return;
    const int steps = stepsForAngle(stepAngleTable[shadingStepIndex]);
    // Refused before the question, so that no name is asked for in vain.
    if (int refused = refusal(measureSolid(profile))) {
        reportRefusal(refused);
        return;
    }
    const std::string name = cutToBytes(askFileName(), 8);
    if (name.empty()) return;
    if (int error = writeSolidFile(name + ".STL", steps)) reportRefusal(error);
}

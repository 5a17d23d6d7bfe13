/*
 * Asks in a band of text rows for the name a file is to be written under, and writes the figure
 * with the answer. Each Y/N question is drawn again until one of the two letters comes back, and
 * typed names all pass through askNewName. An empty name stands for a cancel, so callers test for
 * it before they touch any state. saveFigureDialog changes state::dataName before writing and puts
 * it back if the write fails.
 */
#include "files/save_dialog.h"

#include "files/figure_io.h"
#include "platform/dos/dosfs.h"
#include "platform/services/platform.h"
#include "screen/keys.h"
#include "screen/prompt_layout.h"
#include "state/edits.h"
#include "state/globals.h"
#include "texts/texts.h"

namespace {

const std::string kBlankHalfRow(kPromptColumns, ' ');

// The cursor ends at column 1 again, so what is printed next starts on the blanked row.
void clearRow(int row) {
    moveTextCursor(row, 1);
    printText(kBlankHalfRow);
    moveTextCursor(row, 1);
}

// Asks for a new name under the cancel hint.
std::string askNewName(const std::string& hint) {
    setTextColor(10);
    clearRow(kPromptHintRow);
    printText(hint);
    setTextColor(11);
    clearRow(kPromptRow);
    return inputLine(text(TextId::SaveNamePrompt), InputKind::Text).text;
}

}  // namespace

std::string askSaveName(const std::string& proposal, const std::string& question) {
    fillBox(kPromptBand.left, kPromptBand.top, kPromptBand.right, kPromptBand.bottom, 0);
    if (proposal.empty()) return cutToBytes(askNewName(text(TextId::SaveCancelHintIndented)), 8);
    std::string reply;
    do {
        setTextColor(11);
        moveTextCursor(kPromptHintRow, 1);
        printLine(" by Xerbo Talmic");
        clearRow(kPromptHintRow);
        // A one-letter answer, kept within the band the question clears.
        reply = inputLine(question, InputKind::Text, kPromptColumns).text;
    } while (!isCommandKey(reply, 'Y') && !isCommandKey(reply, 'N'));
    // Cut to 8 bytes, never through the middle of a two-byte character.
    return cutToBytes(isCommandKey(reply, 'N') ? askNewName(text(TextId::SaveCancelHint)) : proposal, 8);
}

std::string askSaveName() { return askSaveName(state::dataName, text(TextId::SaveSameNamePrompt)); }

bool askReplace(const std::string& fileName) {
    fillBox(kPromptBand.left, kPromptBand.top, kPromptBand.right, kPromptBand.bottom, 0);
    std::string reply;
    do {
        // Drawn anew on each pass, which wipes a refused reply. The notice stands in kPromptRow
        // and the question in kPromptHintRow, the reverse of askNewName.
        setTextColor(10);
        clearRow(kPromptRow);
        printText(fillText(TextId::SaveFileExists, {fileName}));
        setTextColor(11);
        clearRow(kPromptHintRow);
        reply = inputLine(text(TextId::SaveReplacePrompt), InputKind::Text, kPromptColumns).text;
    } while (!isCommandKey(reply, 'Y') && !isCommandKey(reply, 'N'));
    return isCommandKey(reply, 'Y');
}

std::string askAnotherName() {
    fillBox(kPromptBand.left, kPromptBand.top, kPromptBand.right, kPromptBand.bottom, 0);
    return cutToBytes(askNewName(text(TextId::SaveCancelHint)), 8);
}

void saveFigureDialog() {
    if (state::pointCount < 2) return;
    const std::string name = askSaveName();
    // Nothing has been changed yet, so a cancel has nothing to undo.
    if (name.empty()) return;
    // Kept for two uses: to restore the name after a failed write, and to tell the edit history
    // which name was replaced.
    const std::string previousName = state::dataName;
    state::dataName = name;
    ReplaceNotes notes;
    if (FileError error = writeFigureFile(name + ".qzt", &notes); error != FileError::None) {
        state::dataName = previousName;
        reportFileError(error);
    } else {
        // Saving is no edit: the states undo and redo go back to are in
        // this file as much as the present one is.
        state::editHistory().rename(previousName, name);
    }
    // Reached after a failed write as well, then following the error message.
    reportWriteNotes(notes);
}

/*
 * Saves and loads the current drawing, which is the global profile plus an optional formula line,
 * and shows messages on one screen row. A successful write or load ends by setting the remembered
 * text, which can be compared with a fresh drawingFileText to see whether the drawing still
 * matches its file. A failed one changes neither the remembered text nor the profile.
 */
#include "files/figure_io.h"

#include "files/figure_file.h"
#include "formula/figure.h"

#include <utility>

#include "platform/dos/dosfs.h"
#include "platform/services/platform.h"
#include "screen/mouse.h"
#include "screen/prompt_layout.h"
#include "state/globals.h"
#include "texts/texts.h"

namespace {

std::string lastText;

}  // namespace

std::string drawingFileText() {
    std::string text = figureFileText(state::profile);
    if (!state::figureFormula.empty()) text += state::figureFormula + "\r\n";
    return text;
}

FileError writeFigureFile(const std::string& fileName, ReplaceNotes* notes) {
    std::string text = drawingFileText();
    FileError error = replaceDosFile(fileName, text, notes);
    if (error == FileError::None) lastText = std::move(text);
    return error;
}

FileError readFigureFile(const std::string& fileName) {
    std::string text;
    if (FileError error = readDosFile(fileName, text, kFigureFileCap + 1); error != FileError::None) return error;
    // Parsing fills a copy, since a failed parse can leave its target half changed. The copy
    // starts from the current profile because a count of 1 keeps vertex 1.
    Profile loaded = state::profile;
    if (FileError error = parseFigureFile(text, loaded); error != FileError::None) return error;
    state::profile = loaded;
    state::figureFormula = verifiedFormulaLine(text, loaded);
    // Built anew rather than taken from the file: a file may spell .5 as 0.50, and only the
    // program's own spelling compares equal to a later drawingFileText.
    lastText = drawingFileText();
    return FileError::None;
}

const std::string& lastFigureFileText() { return lastText; }

void showRowMessage(const std::string& text, int colour) {
    // A black band, so that the message stands clear of whatever row 23
    // showed (panel buttons, a prompt's band).
    const Rect& band = kRowMessageBand;
    fillBox(band.left, band.top, band.right, band.bottom, 0);
    setTextColor(7);
    moveTextCursor(kRowMessageRow, 1);
    printText(std::string(kTextColumns, ' '));
    setTextColor(colour);
    moveTextCursor(kRowMessageRow, 1);
    printText(text);
    mouseShowCursor();
    const KeyOrPress input = waitForKeyOrPress();
    mouseWaitForRelease(input.mouse);
    mouseHideCursor();
}

void reportFileError(FileError error) { showRowMessage(errorMessage(error), 4); }

void reportWriteNotes(const ReplaceNotes& notes) {
    if (notes.otherLinksKeptOld && notes.temporaryLeft.empty()) showRowMessage(text(TextId::SaveOtherLinksKeptOld), 6);
    if (!notes.temporaryLeft.empty()) showRowMessage(text(TextId::SaveTemporaryLeft), 4);
}

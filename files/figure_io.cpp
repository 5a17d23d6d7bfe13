#include "files/figure_io.h"

#include "files/figure_file.h"

#include <utility>

#include "platform/dos/dosfs.h"
#include "platform/services/platform.h"
#include "screen/mouse.h"
#include "state/globals.h"

FileError writeFigureFile(const std::string& fileName) {
    return replaceDosFile(fileName, figureFileText(state::profile));
}

FileError readFigureFile(const std::string& fileName) {
    std::string text;
    if (FileError error = readDosFile(fileName, text, kFigureFileCap + 1); error != FileError::None) return error;
    Profile loaded = state::profile;
    if (FileError error = parseFigureFile(std::move(text), loaded); error != FileError::None) return error;
    state::profile = loaded;
    return FileError::None;
}

void reportFileError(FileError error) {
    // A black band, so that the message stands clear of whatever row 23
    // showed (panel buttons, a prompt's band).
    fillBox(0, 352, 639, 367, 0);
    setTextColor(7);
    moveTextCursor(23, 1);
    printText(std::string(80, ' '));
    setTextColor(4);
    moveTextCursor(23, 1);
    printText(errorMessage(error));
    mouseShowCursor();
    const KeyOrPress input = waitForKeyOrPress();
    mouseWaitForRelease(input.mouse);
    mouseHideCursor();
}

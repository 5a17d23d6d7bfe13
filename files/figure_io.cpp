#include "files/figure_io.h"

#include "files/figure_file.h"

#include <string_view>
#include <utility>

#include "platform/dos/dosfs.h"
#include "platform/services/platform.h"
#include "screen/mouse.h"
#include "state/globals.h"

namespace {

// A figure file holds at most 501 short lines; anything past this much is
// never needed and is not read into memory.
constexpr std::size_t kMaxFileBytes = 1 << 20;

std::string lastText;

}  // namespace

FileError writeFigureFile(const std::string& fileName) {
    std::string text = figureFileText(state::profile);
    FileError error = replaceDosFile(fileName, text);
    if (error == FileError::None) lastText = std::move(text);
    return error;
}

FileError readFigureFile(const std::string& fileName) {
    std::string text;
    if (FileError error = readDosFile(fileName, text, kMaxFileBytes + 1); error != FileError::None) return error;
    if (text.size() > kMaxFileBytes) {
        // Keep only whole items: a number cut at the limit would read as a
        // shorter one.
        constexpr std::string_view separators = ",\r\n";
        bool cutAtSeparator = separators.find(text[kMaxFileBytes]) != std::string_view::npos;
        text.resize(kMaxFileBytes);
        if (!cutAtSeparator) text.erase(text.find_last_of(separators) + 1);
    }
    Profile loaded = state::profile;
    if (FileError error = parseFigureText(text, loaded); error != FileError::None) return error;
    state::profile = loaded;
    lastText = figureFileText(loaded);
    return FileError::None;
}

const std::string& lastFigureFileText() { return lastText; }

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

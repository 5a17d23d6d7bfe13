#include "files/figure_io.h"

#include "files/figure_file.h"

#include <string_view>

#include "platform/dos/dosfs.h"
#include "platform/services/platform.h"
#include "screen/mouse.h"
#include "state/globals.h"

namespace {

// A figure file holds at most 501 short lines; anything past this much is
// never needed and is not read into memory.
constexpr std::size_t kMaxFileBytes = 1 << 20;

}  // namespace

int writeFigureFile(const std::string& fileName) {
    return replaceDosFile(fileName, figureFileText(state::profile));
}

int readFigureFile(const std::string& fileName) {
    std::string text;
    if (int error = readDosFile(fileName, text, kMaxFileBytes + 1)) return error;
    if (text.size() > kMaxFileBytes) {
        // Keep only whole items: a number cut at the limit would read as a
        // shorter one.
        constexpr std::string_view separators = ",\r\n";
        bool cutAtSeparator = separators.find(text[kMaxFileBytes]) != std::string_view::npos;
        text.resize(kMaxFileBytes);
        if (!cutAtSeparator) text.erase(text.find_last_of(separators) + 1);
    }
    Profile loaded = state::profile;
    if (int error = parseFigureText(text, loaded)) return error;
    state::profile = loaded;
    return 0;
}

const std::string& fileErrorMessage(int code) {
    switch (code) {
        case kErrTooManyPoints:
            return "図形ファイルの点の数が多すぎます(最大500点)"_sj;
        case kErrCountNotWhole:
            return "図形ファイルの点の数が整数ではありません"_sj;
        case kErrNotNumber:
            return "図形ファイルに数値でないデータがあります"_sj;
        default:
            return errorMessage(code);
    }
}

void reportFileError(int code) {
    // A black band, so that the message stands clear of whatever row 23
    // showed (panel buttons, a prompt's band).
    fillBox(0, 352, 639, 367, 0);
    setTextColor(7);
    moveTextCursor(23, 1);
    printText(std::string(80, ' '));
    setTextColor(4);
    moveTextCursor(23, 1);
    printText(fileErrorMessage(code));
    mouseShowCursor();
    for (;;) {
        std::string key = readKey();
        MouseState state = mouseGetState();
        if (state.left) {
            while (mouseGetState().left) {
            }
            break;
        }
        if (!key.empty()) break;
    }
    mouseHideCursor();
}

#include "files/browser.h"

#include <string>
#include <vector>

#include "files/figure_io.h"
#include "platform/backend/backend.h"
#include "platform/dos/dir_listing.h"
#include "platform/dos/dosfs.h"
#include "platform/services/platform.h"
#include "screen/layout.h"
#include "screen/mouse.h"
#include "state/edits.h"
#include "state/globals.h"
#include "texts/texts.h"

namespace {

constexpr int kEntryLimit = 100;

struct Listing {
    std::vector<std::string> names;  // 0 and 1 are the fixed cells
    std::vector<int> kinds;          // 1 a directory, 0 a figure file
    bool tooMany = false;
    bool longPaths = false;  // entries left out: their paths are longer than the host allows
    int lastEntry() const { return static_cast<int>(names.size()) - 1; }
};

// Between a cell's number and its name.
const std::string& kSeparator = "…"_sj;

// The warnings under the question (the second one row lower when both show).
constexpr int kWarningRow = 23;

void showTooMany() {
    setTextColor(4);
    moveTextCursor(kWarningRow, 1);
    printText(text(TextId::BrowserTooMany));
}

// Picks figure files and sub-directories out of the lines of a DIR listing.
Listing parseListing(const std::vector<std::string>& lines, std::string& listingHeader) {
    Listing l;
    l.names = {text(TextId::BrowserToDrawing), text(TextId::BrowserChangeDrive)};
    l.kinds = {0, 0};
    for (const std::string& line : lines) {
        using namespace dirListing;
        if (line.starts_with(directoryLineStart())) listingHeader = line;
        if (!line.empty() && line[0] != ' ') {
            std::string name = line.substr(kNameColumn, kNameWidth);
            name.erase(name.find_last_not_of(' ') + 1);
            if (line.size() >= kExtensionColumn + kExtensionWidth &&
                line.compare(kExtensionColumn, kExtensionWidth, "QZT") == 0) {
                l.names.push_back(name);
                l.kinds.push_back(0);
            } else if (line.find(kDirectoryMark) != std::string::npos && name != ".") {
                l.names.push_back(name);
                l.kinds.push_back(1);
            }
        }
        if (l.lastEntry() == kEntryLimit) {
            l.names.pop_back();
            l.kinds.pop_back();
            l.tooMany = true;
            showTooMany();
            break;
        }
    }
    return l;
}

// The listing grid: cells of 128 x 16 dots, five to a row, numbered along
// the rows from the top left; each cell's text starts at its left edge.
constexpr int kCellWidth = 128;
constexpr int kCellHeight = 16;
constexpr int kCellsPerRow = kScreenWidth / kCellWidth;
// The grid of cells (20 rows), the box around it and the rows under it: the
// listing's directory line, the question and the warnings.
constexpr Rect kGridBox{0, 0, kScreenWidth - 1, 335};
constexpr int kGridBottom = 320;
constexpr int kDirectoryRow = 21, kQuestionRow = 22;
constexpr int kQuestionBandColumns = 70;
// Where the typed number stands: right after the question, and the room it
// is blanked over when a digit is taken back.
constexpr int kTypedColumn = 1 + textWidth(TextId::BrowserPrompt), kTypedColumns = 18;

int cellRow(int cell) { return cell / kCellsPerRow + 1; }
int cellColumn(int cell) { return cell % kCellsPerRow * (kCellWidth / 8) + 1; }
// The cell under a dot.
int cellAt(int x, int y) { return y / kCellHeight * kCellsPerRow + x / kCellWidth; }

void drawListScreen(const Listing& l, const std::string& listingHeader) {
    clearScreen();
    setTextColor(7);
    moveTextCursor(kDirectoryRow, 1);
    // The listing's "directory is" line, in the program's language.
    const std::string& start = dirListing::directoryLineStart();
    printText(listingHeader.starts_with(start)
                  ? fillText(TextId::BrowserDirectory, {std::string_view(listingHeader).substr(start.size())})
                  : listingHeader);
    fillBox(kGridBox.left, kGridBox.top, kGridBox.right, kGridBox.bottom, 5);
    drawBox(kGridBox.left, kGridBox.top, kGridBox.right, kGridBox.bottom, 7);
    for (int x = kCellWidth; x < kScreenWidth; x += kCellWidth) drawLine(x, 0, x, 319, 7);
    for (int y = kCellHeight; y <= kGridBottom; y += kCellHeight) drawLine(kGridBox.left, y, kGridBox.right, y, 7);
    setTextColor(7);
    for (int j = 0; j <= l.lastEntry(); ++j) {
        moveTextCursor(cellRow(j), cellColumn(j));
        std::string number = std::to_string(j);
        printText(std::string(3 - number.size(), ' ') + number);
        if (l.kinds[j] == 0)
            printText(kSeparator + l.names[j]);
        else if (l.names[j] == "..")
            printText(kSeparator + text(TextId::BrowserParent));
        else
            printText(kSeparator + "[" + l.names[j] + "]");
    }
    // The message would be gone with the cleared screen; keep it in view.
    if (l.tooMany) showTooMany();
    if (l.longPaths) {
        setTextColor(4);
        moveTextCursor(l.tooMany ? kWarningRow + 1 : kWarningRow, 1);
        printText(text(TextId::BrowserLongPaths));
    }
}

// The typed digits as a number; anything over three digits is out of every
// table anyway.
int typedValue(const std::string& typed) {
    std::size_t first = typed.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    if (typed.size() - first > 3) return 1000;
    return std::stoi(typed.substr(first));
}

// The number of a cell, typed or clicked.
int chooseCell(int lastEntry) {
    for (;;) {
        setTextColor(7);
        moveTextCursor(kQuestionRow, 1);
        printText(std::string(kTextColumns, ' '));
        setTextColor(11);
        moveTextCursor(kQuestionRow, 1);
        printText(std::string(kQuestionBandColumns, ' '));
        moveTextCursor(kQuestionRow, 1);
        printText(paddedText(TextId::BrowserPrompt));
        showScreenKeys({"browser", {{"0", "0", text(TextId::StripBrowserBack), false}}});
        mouseShowCursor();
        std::string typed;
        std::string key;
        MouseState state;
        do {
            key = readKey();
            if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
                typed += key;
                printText(key);
            } else if (key == "\b" && !typed.empty()) {
                typed.pop_back();
                moveTextCursor(kQuestionRow, kTypedColumn);
                printText(std::string(kTypedColumns, ' '));
                moveTextCursor(kQuestionRow, kTypedColumn);
                printText(typed);
            }
            state = mouseGetState();
        } while (key != "\r" && !state.left);
        int choice;
        if (state.left) {
            state = mouseWaitForRelease(state);
            choice = cellAt(state.x, state.y);
        } else {
            choice = typedValue(typed);
        }
        mouseHideCursor();
        if (choice >= 0 && choice <= lastEntry) return choice;
    }
}

// Asks for a drive letter; 0 when the reply is empty.
char askDrive() {
    for (;;) {
        setTextColor(11);
        moveTextCursor(kWarningRow, 1);
        printText(std::string(kTextColumns, ' '));
        moveTextCursor(kWarningRow, 1);
        std::string reply = inputLine(text(TextId::BrowserDrivePrompt), InputKind::Text).text;
        std::size_t first = reply.find_first_not_of(' ');
        if (first == std::string::npos) return 0;
        char c = reply[first];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return c;
    }
}

}  // namespace

void directoryBrowser() {
    mouseSetPosition(1, 1);
    std::string listingHeader;
    for (;;) {
        std::vector<std::string> lines;
        bool longPaths = false;
        if (FileError error = listCurrentDirectory(lines, &longPaths); error != FileError::None) {
            // The directory (or drive) has gone or cannot be read. The way out
            // is the nearest listing above it, moved to only as it is shown,
            // so that its directory line tells where the next save goes.
            reportFileError(error);
            if (listNearestDirectoryAbove(lines, &longPaths) != FileError::None) return;
        }
        Listing listing = parseListing(lines, listingHeader);
        listing.longPaths = longPaths;
        drawListScreen(listing, listingHeader);
        int choice = chooseCell(listing.lastEntry());

        if (choice == 0) return;
        if (choice == 1) {
            char letter = askDrive();
            if (letter == 0) continue;
            if (FileError error = changeDrive(letter); error != FileError::None) {
                reportFileError(error);
                return;
            }
        } else if (listing.kinds[choice] == 1) {
            if (FileError error = changeDirectory(listing.names[choice]); error != FileError::None) {
                reportFileError(error);
                return;
            }
        } else {
            state::beginEdit();
            const std::string previousName = state::dataName;
            state::dataName = listing.names[choice];
            if (FileError error = readFigureFile(state::dataName + ".qzt"); error != FileError::None) {
                state::cancelEdit();
                state::dataName = previousName;
                reportFileError(error);
            }
            return;
        }
    }
}

#include "screen/key_list_page.h"

#include "platform/services/platform.h"
#include "screen/page.h"
#include "texts/texts.h"

namespace {

// Where each row of the list goes (text row) and whether it heads a part.
struct ListRow {
    int row;
    TextId text;
    bool heading;
};

constexpr ListRow kRows[] = {
    {3, TextId::KeyListDrawing, true},    {4, TextId::KeyListDrawing1, false},  {5, TextId::KeyListDrawing2, false},
    {6, TextId::KeyListDrawing3, false},  {7, TextId::KeyListDrawing4, false},  {8, TextId::KeyListDrawing5, false},
    {9, TextId::KeyListDrawing6, false},  {10, TextId::KeyListDrawing7, false}, {12, TextId::KeyListSlices, true},
    {13, TextId::KeyListSlices1, false},  {14, TextId::KeyListSlices2, false},  {16, TextId::KeyListCutaway, true},
    {17, TextId::KeyListCutaway1, false}, {19, TextId::KeyListMeasure, true},   {20, TextId::KeyListMeasure1, false},
    {22, TextId::KeyListWindow, false},
};

// A row with each key in brackets in yellow and the rest in white, walked
// character by character (a trail byte may be a bracket's code).
void printKeyRow(int row, const std::string& text) {
    moveTextCursor(row, 2);
    std::string run;
    bool inKey = false;
    const auto flush = [&] {
        setTextColor(inKey ? 6 : 7);
        printText(run);
        run.clear();
    };
    for (std::size_t i = 0; i < text.size(); i += charLength(text, i)) {
        const std::size_t n = charLength(text, i);
        if (n == 1 && text[i] == '[' && !inKey) {
            if (!run.empty()) flush();
            inKey = true;
        }
        run += text.substr(i, n);
        if (n == 1 && text[i] == ']' && inKey) {
            flush();
            inKey = false;
        }
    }
    if (!run.empty()) flush();
}

}  // namespace

void keyListPage() {
    clearScreen();
    drawTitleBar(TextId::KeyListTitle);
    for (const ListRow& r : kRows) {
        if (r.heading) {
            setTextColor(5);
            moveTextCursor(r.row, 1);
            printText(text(r.text));
        } else {
            printKeyRow(r.row, text(r.text));
        }
    }
    setTextColor(7);
    showReturnButtonAndWait("keys", kPageStyle);
}

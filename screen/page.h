// The pages that take over the whole screen (the measurement page, the
// shaded display, the animation): their key buttons (a table of Button,
// screen/layout.h), drawn and hit-tested from the same rows, and the wait
// for one of them. A page returns to the drawing screen when it is done; the
// command loop redraws it.
#pragma once

#include <span>
#include <string>

#include "screen/layout.h"

// How a page draws its buttons and waits for them. The two styles keep the
// small differences of the pages that use them.
struct PageStyle {
    int fill;  // colour inside a button; its frame is yellow (6)
    // Labels: the ink is set before the text cursor moves (else after).
    bool inkFirst;
    // Polls keys and mouse itself and takes one more look at the mouse after
    // a key (the shaded display); else waits for a key or a left press.
    bool polls;
};

// The measurement page's style, the one for a new page.
constexpr PageStyle kPageStyle{5, false, false};
// The shaded display's: its colour 3 shows as 5 under the display's palette.
constexpr PageStyle kShadedPageStyle{3, true, true};
// The animation's key boxes.
constexpr PageStyle kAnimationPageStyle{5, true, false};

// The title bar at the top left of the drawing screen and of the pages: a
// cyan band with the title in black at the top left.
constexpr Rect kTitleBar{0, 0, 318, 16};
constexpr TextItem kTitleText{1, 1, 0, TextId::TitleBar};
// Draws the band (in colour 3, or the one given where a page's palette
// shows cyan under another number) and the title in kTitleText's place and
// colour.
void drawTitleBar(TextId title, int bandColour = 3);

// A page as data: its title, its texts and its buttons, which its drawing
// and its wait both read. A page whose texts and buttons never change is
// this table and one call (drawPage, then waitForPageButton on its buttons).
struct PageTable {
    TextId title;
    std::span<const TextItem> texts;
    std::span<const Button> buttons;
    const PageStyle& style;
};

// Clears the screen, draws the title bar, the texts in table order and the
// buttons.
void drawPage(const PageTable& page);

// The button in the lower left corner that goes back to the drawing screen:
// "描画画面に戻る" [B].
const Button& returnButton();

// Fills and frames every button, then prints every label (white) and key
// hint (yellow), in table order.
void drawPageButtons(std::span<const Button> buttons, const PageStyle& style);

// Prints the labels and key hints only, over boxes already drawn.
void printPageLabels(std::span<const Button> buttons, const PageStyle& style);

// Waits until one of the buttons is chosen, by its key or by a left click
// released on it, and returns that button's key. Other keys and clicks
// elsewhere are read and dropped; the right button is ignored. `screen`
// names the page to the backend (Backend::screenShown).
int waitForPageButton(const char* screen, std::span<const Button> buttons, const PageStyle& style);

// Draws the return button alone and waits for it.
void showReturnButtonAndWait(const char* screen, const PageStyle& style);

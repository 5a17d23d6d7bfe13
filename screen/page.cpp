/*
 * Draws full-screen pages and their key buttons, and waits for one of those buttons to be chosen.
 * The same button table feeds the drawing, the hit test and the key list given to the backend, so
 * the three agree. PageStyle selects the order of label printing and the way of polling.
 * waitForPageButton draws no buttons itself, so they must be on the screen before it is called.
 */
#include "screen/page.h"

#include "platform/services/platform.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen_keys.h"

void drawTitleBar(TextId title, int bandColour) {
    fillBox(kTitleBar.left, kTitleBar.top, kTitleBar.right, kTitleBar.bottom, bandColour);
    printItem(kTitleText.with(title));
}

void drawPage(const PageTable& page) {
    clearScreen();
    drawTitleBar(page.title);
    for (const TextItem& item : page.texts) printItem(item);
    drawPageButtons(page.buttons, page.style);
}

const Button& returnButton() {
    // Static because callers pass its address as a span of one button.
    static const Button button{{0, 384, 135, 399}, 'B', 25, 1, TextId::ReturnButton, "[B]"_sj};
    return button;
}

void printPageLabels(std::span<const Button> buttons, const PageStyle& style) {
    if (!style.inkFirst) return printButtonLabels(buttons);
    for (const Button& b : buttons) {
        setTextColor(7);
        moveTextCursor(b.row, b.column);
        printText(paddedText(b.label));
        setTextColor(6);
        printText(b.hint);
    }
}

void drawPageButtons(std::span<const Button> buttons, const PageStyle& style) {
    for (const Button& b : buttons) {
        fillBox(b.rect.left, b.rect.top, b.rect.right, b.rect.bottom, style.fill);
        drawBox(b.rect.left, b.rect.top, b.rect.right, b.rect.bottom, 6);
    }
    printPageLabels(buttons, style);
}

namespace {

// The key of the button `key` is typed for, or 0 when it is for none.
int keyOf(std::span<const Button> buttons, const std::string& key) {
    for (const Button& b : buttons)
        if (isKey(key, b.key)) return b.key;
    // 0 stands for no button here and in waitForPageButton, so a button whose key is 0 could never
    // be chosen.
    return 0;
}

}  // namespace

int waitForPageButton(const char* screen, std::span<const Button> buttons, const PageStyle& style) {
    showScreenKeys(screenKeysOf(screen, buttons));
    for (;;) {
        mouseShowCursor();
        std::string key;
        MouseState mouse;
        bool pressed;
        if (style.polls) {
            do {
                key = readKey();
                mouse = mouseGetState();
            } while (keyOf(buttons, key) == 0 && mouse.left == 0);
            // Taken from the poll that ended the loop. If a key ended it and the button goes down
            // only by the next look, the release is still waited for, but the click is not acted
            // on.
            pressed = mouse.left != 0;
            mouse = mouseWaitForRelease(mouseGetState());
        } else {
            // Any key ends this wait, even one that belongs to no button; the outer loop then
            // starts over.
            const KeyOrPress input = waitForKeyOrPress();
            key = input.key;
            pressed = input.mouse.left != 0;
            mouse = mouseWaitForRelease(input.mouse);
        }
        // Hidden before either return, so the caller gets the screen back without the pointer;
        // another round shows it again.
        mouseHideCursor();
        // A click counts where it is released, before a key typed with it.
        if (const int clicked = pressed ? buttonKeyAt(buttons, mouse.x, mouse.y) : 0; clicked != 0) return clicked;
        if (const int typed = keyOf(buttons, key); typed != 0) return typed;
    }
}

void showReturnButtonAndWait(const char* screen, const PageStyle& style) {
    drawPageButtons({&returnButton(), 1}, style);
    waitForPageButton(screen, {&returnButton(), 1}, style);
}

#include "screen/page.h"

#include "platform/services/platform.h"
#include "screen/keys.h"
#include "screen/mouse.h"

const Button& returnButton() {
    static const Button button{{0, 384, 135, 399}, 'B', 25, 1, "描画画面に戻る"_sj, "[B]"_sj};
    return button;
}

void printPageLabels(std::span<const Button> buttons, const PageStyle& style) {
    if (!style.inkFirst) return printButtonLabels(buttons);
    for (const Button& b : buttons) {
        setTextColor(7);
        moveTextCursor(b.row, b.column);
        printText(b.label);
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

bool isButtonKey(std::span<const Button> buttons, const std::string& key) {
    for (const Button& b : buttons)
        if (isKey(key, b.key)) return true;
    return false;
}

}  // namespace

int waitForPageButton(std::span<const Button> buttons, const PageStyle& style) {
    for (;;) {
        mouseShowCursor();
        std::string key;
        MouseState mouse;
        bool pressed;
        if (style.polls) {
            do {
                key = readKey();
                mouse = mouseGetState();
            } while (!isButtonKey(buttons, key) && mouse.left == 0);
            pressed = mouse.left != 0;
            mouse = mouseWaitForRelease(mouseGetState());
        } else {
            const KeyOrPress input = waitForKeyOrPress();
            key = input.key;
            pressed = input.mouse.left != 0;
            mouse = mouseWaitForRelease(input.mouse);
        }
        mouseHideCursor();
        // A click counts where it is released, before a key typed with it.
        if (pressed)
            for (const Button& b : buttons)
                if (b.rect.contains(mouse.x, mouse.y)) return b.key;
        for (const Button& b : buttons)
            if (isKey(key, b.key)) return b.key;
    }
}

void showReturnButtonAndWait(const PageStyle& style) {
    drawPageButtons({&returnButton(), 1}, style);
    waitForPageButton({&returnButton(), 1}, style);
}

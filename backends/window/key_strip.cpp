/*
 * Turns a screen's key list into a strip of buttons, paints it and finds the button under a dot.
 * stripLayout filters the keys and fixes each box; stripPicture and stripButtonAt then take that
 * vector, so what is painted and what answers a press agree as long as both get the same layout.
 * Nothing is kept between calls.
 */
#include "backends/window/key_strip.h"

#include <algorithm>

#include "platform/display/font.h"
#include "platform/display/screen_model.h"
#include "platform/text/cp932.h"

namespace window {

namespace {

constexpr int kMaxButtonWidth = 160;
constexpr int kGap = 4;         // dots between two buttons
constexpr int kRowHeight = 18;  // a button: one text row and its frame
constexpr int kOneRowMost = 6;  // more keys than this take two rows

// Prints CP932 text at (x, y) in strip dots, cut at `right`.
void printAt(std::vector<uint32_t>& dots, const std::string& text, int x, int y, int right, uint32_t ink) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = charLength(text, i);
        const bool full = n == 2;
        const int width = full ? 16 : 8;
        // A character is printed whole or not at all: the first whose last column would pass
        // `right` ends the text.
        if (x + width - 1 > right) return;
        const auto b0 = static_cast<unsigned char>(text[i]);
        const uint16_t code = full ? static_cast<uint16_t>(b0 << 8 | static_cast<unsigned char>(text[i + 1])) : b0;
        if (const Glyph* glyph = glyphFor(code, full)) {
            for (int row = 0; row < 16; ++row)
                for (int col = 0; col < width; ++col)
                    if (glyph->rows[row] & (0x8000 >> col)) dots[(y + row) * kStripWidth + x + col] = ink;
        }
        // A character without a glyph still takes its width, which keeps the text in step with
        // textWidth.
        x += width;
        i += n;
    }
}

// Width in dots of CP932 text.
int textWidth(const std::string& text) {
    int width = 0;
    for (std::size_t i = 0; i < text.size(); i += charLength(text, i)) width += charLength(text, i) == 2 ? 16 : 8;
    return width;
}

}  // namespace

std::vector<StripButton> stripLayout(const ScreenKeys& keys) {
    std::vector<ScreenKey> shown;
    const bool drawing = keys.screen == "drawing";
    for (const ScreenKey& k : keys.keys) {
        if (drawing && k.onScreen) continue;
        // The first entry of a key wins, with its label. An entry skipped by the onScreen test
        // does not count as shown, so a later one of the same key can still appear.
        if (std::any_of(shown.begin(), shown.end(), [&](const ScreenKey& s) { return s.key == k.key; })) continue;
        shown.push_back(k);
    }
    std::vector<StripButton> buttons;
    // Without keys perRow would be 0 and the width below a division by zero.
    if (shown.empty()) return buttons;
    const int count = static_cast<int>(shown.size());
    const int rows = count > kOneRowMost ? 2 : 1;
    const int perRow = (count + rows - 1) / rows;
    // Six keys make one row, 636 / 6 - 4 = 102 dots each; seven make two rows of up to four, 636 /
    // 4 - 4 = 155 dots each, with tops at 1 and 20.
    const int width = std::min(kMaxButtonWidth, (kStripWidth - kGap) / perRow - kGap);
    const int top = (kStripHeight - rows * kRowHeight - (rows - 1)) / 2;
    for (int i = 0; i < count; ++i) {
        const int left = kGap + (i % perRow) * (width + kGap);
        const int y = top + (i / perRow) * (kRowHeight + 1);
        buttons.push_back({left, y, left + width - 1, y + kRowHeight - 1, shown[static_cast<std::size_t>(i)]});
    }
    return buttons;
}

std::vector<uint32_t> stripPicture(const std::vector<StripButton>& buttons) {
    std::vector<uint32_t> dots(static_cast<std::size_t>(kStripWidth) * kStripHeight, kStartPalette[0]);
    const uint32_t fill = kStartPalette[5], frame = kStartPalette[6], white = kStartPalette[7];
    for (const StripButton& b : buttons) {
        for (int y = b.top; y <= b.bottom; ++y)
            for (int x = b.left; x <= b.right; ++x) {
                const bool edge = y == b.top || y == b.bottom || x == b.left || x == b.right;
                dots[y * kStripWidth + x] = edge ? frame : fill;
            }
        // The label and then the key in brackets, as the program's buttons
        // show them, centred; a label too long is cut, the key never.
        const int inner = b.right - b.left - 3;
        const std::string cap = "[" + b.key.cap + "]";
        // The label gets what the key leaves over. A full-width character is two bytes and 16
        // dots, so room / 8 is the limit in bytes.
        const int room = std::max(0, inner - textWidth(cap));
        const std::string label = cutToBytes(b.key.label, static_cast<std::size_t>(room / 8));
        const int left = b.left + 2 + std::max(0, (inner - textWidth(label) - textWidth(cap)) / 2);
        printAt(dots, label, left, b.top + 1, b.right - 2, white);
        printAt(dots, cap, left + textWidth(label), b.top + 1, b.right - 2, frame);
    }
    return dots;
}

// The result points into `buttons` and lasts only as long as that vector is unchanged. The gaps
// between buttons give null.
const StripButton* stripButtonAt(const std::vector<StripButton>& buttons, int x, int y) {
    for (const StripButton& b : buttons)
        if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) return &b;
    return nullptr;
}

}  // namespace window

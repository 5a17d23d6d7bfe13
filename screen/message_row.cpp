/*
 * Writes one message at a time to a fixed text row, with `shown` recording whether the row holds
 * one, so that blanking is skipped when nothing stands there.
 */
#include "screen/message_row.h"

#include "platform/services/platform.h"
#include "platform/text/cp932.h"
#include "texts/texts.h"

namespace {

constexpr int kRow = 21;
constexpr std::size_t kWidth = 40;
bool shown = false;
std::string kept;
int keptColour = 0;

void blankRow() {
    setTextColor(7);
    moveTextCursor(kRow, 1);
    printText(std::string(kWidth, ' '));
}

}  // namespace

void showMessage(const std::string& text, int colour) {
    // A shorter text would leave the tail of a longer one standing behind it.
    if (shown) blankRow();
    setTextColor(colour);
    moveTextCursor(kRow, 1);
    printText(cutToBytes(text, kWidth));
    shown = true;
}

void keepMessage(const std::string& text, int colour) {
    kept = text;
    keptColour = colour;
}

void showKeptMessage() {
    if (kept.empty()) return;
    showMessage(kept, keptColour);
    // Forgotten once written, so a second call without a new keepMessage does nothing.
    kept.clear();
}

void clearMessage() {
    if (!shown) return;
    blankRow();
    shown = false;
}

std::string steppedText(bool redo, std::size_t left) {
    return fillText(redo ? TextId::MessageRedone : TextId::MessageUndone, {std::to_string(left)});
}

std::string nothingToStepText(bool redo) {
    return text(redo ? TextId::MessageNothingToRedo : TextId::MessageNothingToUndo);
}

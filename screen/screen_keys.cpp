/*
 * Builds the key lists that the backend is given for each screen. screenKeysOf turns a button
 * table into keys, taking the cap from the printed hint or, for a button not shown, from the
 * cursor key names. The drawing screen's list joins two such tables and the commands without a
 * button, and is built once on first use.
 */
#include "screen/screen_keys.h"

#include <utility>

#include "platform/services/platform.h"
#include "platform/text/cp932.h"
#include "screen/keys.h"
#include "screen/main_layout.h"
#include "texts/texts.h"

namespace {

// A text without the blanks around it and, for a key hint, its brackets.
std::string trimmed(const std::string& text, bool brackets) {
    std::size_t first = 0, last = text.size();
    const auto blank = [&](char c) { return c == ' ' || (brackets && (c == '[' || c == ']')); };
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    // A text of nothing but blanks leaves first equal to last and gives "". With brackets set, "
    // [B] " gives "B".
    return text.substr(first, last - first);
}

// The printed name of a cursor key, or "" for any other key.
std::string cursorCap(int key) {
    switch (key) {
        case kUpKey: return "↑"_sj;
        case kDownKey: return "↓"_sj;
        case kLeftKey: return "←"_sj;
        case kRightKey: return "→"_sj;
        // The empty name makes screenKeysOf leave the key out.
        default: return {};
    }
}

ScreenKey extraKey(int key, const char* cap, const std::string& label) { return {keyText(key), cap, label, false}; }

}  // namespace

ScreenKey screenKey(std::string key, std::string cap, const std::string& label, bool onScreen) {
    return {std::move(key), std::move(cap), trimmed(label, false), onScreen};
}

ScreenKeys screenKeysOf(const char* screen, std::span<const Button> buttons, std::span<const ScreenKey> extra) {
    ScreenKeys keys{screen, {}};
    for (const Button& b : buttons) {
        // A rectangle whose left lies beyond its right has no area, so such a button counts as not
        // shown even when it has a hint.
        const bool shown = b.rect.left <= b.rect.right && !b.hint.empty();
        std::string cap = shown ? trimmed(b.hint, true) : cursorCap(b.key);
        // Drops keys with nothing to print on them: hidden ones other than the cursor keys, and
        // shown ones whose hint is only blanks and brackets.
        if (cap.empty()) continue;
        keys.keys.push_back({keyText(b.key), cap, trimmed(text(b.label), false), shown});
    }
    keys.keys.insert(keys.keys.end(), extra.begin(), extra.end());
    return keys;
}

const ScreenKeys& drawingScreenKeys() {
    // The labels are looked up at the first call and stay as they were then.
    static const ScreenKeys keys = [] {
        const ScreenKey extra[] = {
            extraKey('I', "I", text(TextId::StripMeasure)),      extraKey('N', "N", text(TextId::StripSlices)),
            extraKey('S', "S", text(TextId::StripCutaway)),      extraKey('E', "E", text(TextId::StripExport)),
            extraKey('L', "L", text(TextId::StripAxis)),         extraKey('Q', "Q", text(TextId::StripFormula)),
            extraKey('U', "U", text(TextId::StripUndo)),         extraKey('J', "J", text(TextId::StripRedo)),
            extraKey(kHelpKey, "HELP", text(TextId::StripHelp)), extraKey('?', "?", text(TextId::StripKeyList)),
        };
        ScreenKeys keys = screenKeysOf("drawing", panelButtons());
        // The extra keys go in with the toolbox, the second table, so that they end up last:
        // panel, toolbox, then commands without a button.
        const ScreenKeys toolbox = screenKeysOf("drawing", toolboxButtons(), extra);
        keys.keys.insert(keys.keys.end(), toolbox.keys.begin(), toolbox.keys.end());
        return keys;
    }();
    return keys;
}

void showDrawingScreenKeys() { showScreenKeys(drawingScreenKeys()); }

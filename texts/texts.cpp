/*
 * Turns a text id into the CP932 string to show. textIn finds the id's row in the language's
 * table, converts it from UTF-8 at the first request and serves it from a cache afterwards; the
 * other functions build on it by filling slots or adding blanks. text and fillText ask for the
 * current language on each call, so a change of language shows at the next lookup, and the strings
 * already converted for the other language stay cached.
 */
#include "texts/texts.h"

#include <array>
#include <optional>

#include "platform/text/cp932.h"

// Declared here and not in texts/texts.h, so that users of the header reach the tables through
// textRows.
std::span<const TextRow> japaneseTexts();
std::span<const TextRow> englishTexts();

namespace {

using Converted = std::array<std::optional<std::string>, kTextIdCount>;

}  // namespace

std::span<const TextRow> textRows(Language language) {
    return language == Language::English ? englishTexts() : japaneseTexts();
}

// The reference stays good for the rest of the run: the cache is static, its arrays never grow,
// and a slot once filled is not written again.
const std::string& textIn(Language language, TextId id) {
    // Indexed by the enum values themselves, so kLanguageCount has to grow with Language.
    static Converted converted[kLanguageCount];
    std::optional<std::string>& slot = converted[static_cast<int>(language)][static_cast<int>(id)];
    if (!slot) {
        // The slot is set to an empty string before the search, so an id without a row yields ""
        // and is not searched for again. The loop does not stop at a match: if an id had two rows,
        // the last one would stand.
        slot.emplace();
        for (const TextRow& row : textRows(language))
            if (row.id == id) *slot = sjis(row.utf8);
    }
    return *slot;
}

const std::string& text(TextId id) { return textIn(currentLanguage(), id); }

// Copies the pattern and puts values[N-1] where "{N:W}" stands: "a{2:3}b" with the values "x" and
// "yz" gives "ayzb". W is not applied here, so a value is neither cut nor padded to it. Inserted
// values are not scanned for slots themselves.
std::string fillTextIn(Language language, TextId id, std::initializer_list<std::string_view> values) {
    const std::string& pattern = textIn(language, id);
    std::string filled;
    for (std::size_t i = 0; i < pattern.size();) {
        // "{N:W}", N one digit: the slot of value N.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9' &&
            pattern[i + 2] == ':') {
            const std::size_t close = pattern.find('}', i);
            // Without a closing brace the "{" is copied below like any other character.
            if (close != std::string::npos) {
                const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
                // A slot whose value was not passed vanishes from the result.
                if (n < values.size()) filled += values.begin()[n];
                i = close + 1;
                continue;
            }
        }
        // Moves on by whole characters, because the second byte of a CP932 double-byte character
        // can equal '{' and would otherwise be taken for the start of a slot.
        const std::size_t length = charLength(pattern, i);
        filled.append(pattern, i, length);
        i += length;
    }
    return filled;
}

std::string fillText(TextId id, std::initializer_list<std::string_view> values) {
    return fillTextIn(currentLanguage(), id, values);
}

std::string paddedText(TextId id) {
    std::string padded = text(id);
    // A text of 5 columns with a width of 14 gets 9 blanks. One that fills or exceeds its width is
    // returned uncut, and the test keeps the difference positive before it is cast to an unsigned
    // size.
    if (textColumns(padded) < textWidth(id))
        padded.append(static_cast<std::size_t>(textWidth(id) - textColumns(padded)), ' ');
    return padded;
}

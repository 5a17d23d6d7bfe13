/*
 * Turns key codes into the strings the keyboard delivers, and tests typed keys against codes or
 * letters. The command-letter tests go through one set of accepted bytes per letter, built on
 * first use and kept, which the command table shares.
 */
#include "screen/keys.h"

#include "platform/text/cp932.h"

namespace {

// The kana on each letter key of the JIS layout, A to Z; Z also gives the
// small ｯ with Shift.
const std::string& kanaOf(char letter) {
    // Indexed by letter - 'A', so the order must stay A to Z and callers must pass a capital.
    static const std::string* kana[26] = {
        &"ﾁ"_sj, &"ｺ"_sj, &"ｿ"_sj, &"ｼ"_sj, &"ｲｨ"_sj, &"ﾊ"_sj, &"ｷ"_sj, &"ｸ"_sj,  &"ﾆ"_sj,
        &"ﾏ"_sj, &"ﾉ"_sj, &"ﾘ"_sj, &"ﾓ"_sj, &"ﾐ"_sj,  &"ﾗ"_sj, &"ｾ"_sj, &"ﾀ"_sj,  &"ｽ"_sj,
        &"ﾄ"_sj, &"ｶ"_sj, &"ﾅ"_sj, &"ﾋ"_sj, &"ﾃ"_sj,  &"ｻ"_sj, &"ﾝ"_sj, &"ﾂｯ"_sj,
    };
    return *kana[letter - 'A'];
}

}  // namespace

const std::string& commandKeys(char letter) {
    static std::string keys[26];
    std::string& k = keys[letter - 'A'];
    if (k.empty()) k = std::string{letter, static_cast<char>(letter - 'A' + 'a')} + kanaOf(letter);
    return k;
}

// The length test keeps cursor keys out: Up arrives as a zero byte and 'H', which must not count
// as the letter H.
bool isCommandKey(const std::string& key, char letter) {
    return key.size() == 1 && commandKeys(letter).find(key[0]) != std::string::npos;
}

bool isLetterKey(const std::string& key, char letter) {
    return key.size() == 1 && (key[0] == letter || key[0] == letter - 'A' + 'a');
}

std::string keyText(int code) {
    // kUpKey, 0x100 + 72, becomes a zero byte and 'H'.
    if (code >= kTwoCharacterKey) return std::string{'\0', static_cast<char>(code - kTwoCharacterKey)};
    return std::string(1, static_cast<char>(code));
}

bool isKey(const std::string& key, int code) {
    if (code >= kTwoCharacterKey)
        return key.size() == 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == code - kTwoCharacterKey;
    if (code >= 'A' && code <= 'Z') return isCommandKey(key, static_cast<char>(code));
    return key.size() == 1 && static_cast<unsigned char>(key[0]) == code;
}

// The small helpers several modules share: CP932 lengths and exact
// conversion, BASIC number text, and the command-key test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/text/basic_number.h"
#include "platform/text/cp932.h"
#include "screen/keys.h"

namespace {

TEST(Cp932, CharacterLengthNeedsALeadAndATrailByte) {
    const struct {
        std::string text;
        std::size_t at, length;
    } cases[] = {
        {sjis("表A"), 0, 2},                  // lead and trail
        {sjis("表A"), 2, 1},                  // ASCII
        {"\x81\x20", 0, 1},                   // a lead byte before a byte that cannot be a trail
        {"\x81\x7f", 0, 1},  {"\x81", 0, 1},  // a lead byte at the end
        {sjis("ｱ"), 0, 1},                    // half-width katakana is one byte
    };
    for (const auto& c : cases) EXPECT_EQ(charLength(c.text, c.at), c.length) << c.at;
}

TEST(Cp932, Utf8LengthStopsAtTheEndOrABrokenSequence) {
    EXPECT_EQ(utf8Length("a"), 1u);
    EXPECT_EQ(utf8Length("表x"), 3u);
    EXPECT_EQ(utf8Length("x表", 1), 3u);
    EXPECT_EQ(utf8Length("\xe8\xa1"), 2u);  // cut short by the end
    EXPECT_EQ(utf8Length("\xe8x"), 1u);     // cut short by a byte that does not continue it
    EXPECT_EQ(utf8Length("\xff"), 1u);
}

TEST(Cp932, ExactConversionIsAllOrNothing) {
    EXPECT_EQ(exactCp932("ABC表"), sjis("ABC表"));
    EXPECT_EQ(exactUtf8(sjis("ABC表")), "ABC表");
    EXPECT_FALSE(exactCp932("A\xf0\x9f\x98\x80"));  // an emoji CP932 lacks
    EXPECT_FALSE(exactUtf8("\x81"));                // half a character
}

TEST(BasicNumber, OneNumberWithTheExponentLettersAsked) {
    const struct {
        const char* text;
        bool ok;
        float value;
        ExponentLetters letters;
    } cases[] = {
        {"12", true, 12, ExponentLetters::E},       {"+1.5", true, 1.5f, ExponentLetters::E},
        {".5", true, 0.5f, ExponentLetters::E},     {"-.05", true, -0.05f, ExponentLetters::E},
        {"1E3", true, 1000, ExponentLetters::E},    {"1e-2", true, 0.01f, ExponentLetters::E},
        {"1D2", false, 0, ExponentLetters::E},      {"1D2", true, 100, ExponentLetters::EorD},
        {"1d+2", true, 100, ExponentLetters::EorD}, {"1e", false, 0, ExponentLetters::EorD},
        {"e5", false, 0, ExponentLetters::EorD},    {".", false, 0, ExponentLetters::EorD},
        {"1.2.3", false, 0, ExponentLetters::EorD}, {" 1", false, 0, ExponentLetters::EorD},
        {"", false, 0, ExponentLetters::EorD},      {"1e39", false, 0, ExponentLetters::EorD},  // beyond a single
        {"1e-50", true, 0, ExponentLetters::EorD},                                              // too small to hold
    };
    for (const auto& c : cases) {
        float value = -1;
        EXPECT_EQ(parseBasicNumber(c.text, value, c.letters), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    float value = 1;
    ASSERT_TRUE(parseBasicNumber("-1e-50", value, ExponentLetters::E));
    EXPECT_TRUE(value == 0 && std::signbit(value));
}

TEST(CommandKeys, EitherCaseOrTheKanaOfTheSameKey) {
    EXPECT_TRUE(isCommandKey("B", 'B'));
    EXPECT_TRUE(isCommandKey("b", 'B'));
    EXPECT_TRUE(isCommandKey("ｺ"_sj, 'B'));
    EXPECT_TRUE(isCommandKey("ﾂ"_sj, 'Z'));
    EXPECT_TRUE(isCommandKey("ｯ"_sj, 'Z'));  // Shift with the kana lock on
    EXPECT_TRUE(isCommandKey("\xdd", 'Y'));
    EXPECT_FALSE(isCommandKey("ｻ"_sj, 'B'));
    EXPECT_FALSE(isCommandKey("", 'B'));
    EXPECT_FALSE(isCommandKey("Bb", 'B'));
    EXPECT_FALSE(isCommandKey(std::string("\0\x48", 2), 'H'));  // the up key is no H
    EXPECT_TRUE(isLetterKey("x", 'X'));
    EXPECT_FALSE(isLetterKey("ｻ"_sj, 'X'));  // the settings dialogs take no kana
}

}  // namespace

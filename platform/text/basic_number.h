// Numbers written as BASIC reads them: an optional sign, digits with an
// optional point, and an optional exponent.
#pragma once

#include <string_view>

enum class ExponentLetters {
    E,     // "1E5", "1e5"
    EorD,  // also the double-precision "1D5", "1d5"
};

// Reads all of `text` as one number into the nearest single. Refuses text
// that is not one number and values too large for a single; values too
// small to hold become a zero of their sign.
bool parseBasicNumber(std::string_view text, float& value, ExponentLetters letters);

// True for text that is one number, but one too large for a single (beyond
// about 3.4E+38), which parseBasicNumber refuses.
bool basicNumberTooLarge(std::string_view text, ExponentLetters letters);

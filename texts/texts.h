// Every text the program shows, by id, in the current language (CP932 bytes).
//
// A text is one row in texts/text_ids.h (its id and the columns it may take)
// and one row per language in texts/japanese.cpp and texts/english.cpp. A
// value that changes (a number, a name) is a slot in the text, "{1:3}": the
// value numbered 1, taking at most 3 columns; the languages may order their
// slots differently. A test checks that every id has a text in every language
// and that every text, its slots at their widest, fits its columns.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "texts/language.h"
#include "texts/text_ids.h"

// The text in the current language, CP932, converted once.
const std::string& text(TextId id);
// The same in a given language.
const std::string& textIn(Language language, TextId id);

// The text with its slots filled: values[0] into {1:..}, values[1] into
// {2:..}, ... (CP932 values, put in as they are).
std::string fillText(TextId id, std::initializer_list<std::string_view> values);
std::string fillTextIn(Language language, TextId id, std::initializer_list<std::string_view> values);

// The columns the text may take on the screen.
constexpr int textWidth(TextId id) { return kTextWidths[static_cast<int>(id)]; }
// The text followed by blanks up to its width (a button's label, so that its
// key hint stands where it always does).
std::string paddedText(TextId id);

// Columns a CP932 string takes on the text layer: one per byte (a
// double-byte character is two columns wide, a half-width one one).
inline int textColumns(std::string_view cp932) { return static_cast<int>(cp932.size()); }

// One row of a language's table: an id and its text, UTF-8.
struct TextRow {
    TextId id;
    const char* utf8;
};
// The rows of a language's table, as written.
std::span<const TextRow> textRows(Language language);

// Keys as the program receives them, and the test every command letter goes
// through.
#pragma once

#include <string>

constexpr char kEnterKey = 13;
constexpr char kBackspaceKey = 8;
constexpr char kEscapeKey = 27;
constexpr char kCtrlYKey = 25;
constexpr char kCtrlZKey = 26;
constexpr char kHelpCode = 79;  // HELP's second character, and the letter "O"

// The one-byte keys that mean the command letter `letter` (A..Z): upper
// case, lower case, and the half-width katakana the same key gives in the
// JIS kana layout with the kana lock on (plain or shifted).
const std::string& commandKeys(char letter);

// True when key is the command letter in either case or as its kana.
bool isCommandKey(const std::string& key, char letter);

// True when key is the letter in either case (the settings dialogs take no
// kana).
bool isLetterKey(const std::string& key, char letter);

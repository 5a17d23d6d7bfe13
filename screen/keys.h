// Keys as the program receives them, and the test every command letter goes
// through.
#pragma once

#include <string>
#include <string_view>

constexpr char kEnterKey = 13;
constexpr char kBackspaceKey = 8;
constexpr char kEscapeKey = 27;
constexpr char kCtrlYKey = 25;
constexpr char kCtrlZKey = 26;
constexpr char kHelpCode = 79;  // HELP's second character, and the letter "O"

// The keys that arrive as two characters, "\0" and a second one: the cursor
// keys and HELP. Their second characters are the letters H, P, K, M and O.
constexpr char kUpCode = 72;
constexpr char kDownCode = 80;
constexpr char kLeftCode = 75;
constexpr char kRightCode = 77;

// The letters and digits no new command of the drawing screen may take: the
// drawing screen reads H, K, M and P as the cursor keys' second characters
// (and so moves the cursor on a typed H, K, M or P), O as HELP's, and the
// digits as cursor moves. [H] (next segment horizontal) is the one command
// on such a letter; a typed H moves the cursor up before it arms the
// segment, as it always has.
constexpr std::string_view kReservedKeys = "HKMPO0123456789";

// The keys still free for new commands of the drawing screen: the function
// keys F2..F10, which arrive as "\0" and the codes 60..68 and which the
// drawing screen passes over today. No letter is free: L opens the axis
// dialog, and Q is spoken for by the formula dialog. A test that needs a key the drawing screen ignores
// types the first free one.
constexpr char kFirstFreeFunctionCode = 60;  // F2
constexpr char kLastFreeFunctionCode = 68;   // F10

// The cursor moves of the drawing screen: the key (a cursor key's second
// character or a digit of the numeric pad) and the step in x and y. A step
// in x is made before the one in y.
struct CursorStep {
    char key;
    int dx, dy;
};
constexpr CursorStep kCursorSteps[] = {
    {kRightCode, 1, 0}, {'6', 1, 0}, {kLeftCode, -1, 0}, {'4', -1, 0}, {kUpCode, 0, -1}, {'8', 0, -1},
    {kDownCode, 0, 1},  {'2', 0, 1}, {'1', -1, 1},       {'3', 1, 1},  {'7', -1, -1},    {'9', 1, -1},
};

// The one-byte keys that mean the command letter `letter` (A..Z): upper
// case, lower case, and the half-width katakana the same key gives in the
// JIS kana layout with the kana lock on (plain or shifted).
const std::string& commandKeys(char letter);

// True when key is the command letter in either case or as its kana.
bool isCommandKey(const std::string& key, char letter);

// True when key is the letter in either case (the settings dialogs take no
// kana).
bool isLetterKey(const std::string& key, char letter);

// Key codes, for buttons: a letter 'A'..'Z' stands for the
// command letter (either case or kana), any other byte for that one-byte key
// (' ' for Space), and kTwoCharacterKey plus a second character for a cursor
// key or HELP.
constexpr int kTwoCharacterKey = 0x100;
constexpr int kUpKey = kTwoCharacterKey + kUpCode;
constexpr int kDownKey = kTwoCharacterKey + kDownCode;
constexpr int kLeftKey = kTwoCharacterKey + kLeftCode;
constexpr int kRightKey = kTwoCharacterKey + kRightCode;
constexpr int kHelpKey = kTwoCharacterKey + kHelpCode;

// True when key (as readKey gives it) is the key with code `code`.
bool isKey(const std::string& key, int code);

// The key with code `code` as readKey gives it (a letter in upper case).
std::string keyText(int code);

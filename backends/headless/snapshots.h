// The snapshot lines of a script: the picture, the plane, the text layer and
// the state, each written to its file.
#pragma once

#include "backends/headless/script.h"

#include "platform/backend/backend.h"

// Writes the snapshot an item asks for (`shown`: the screen last shown, for
// the keys); other items are ignored. A file that cannot be written ends the
// run with status 2.
void writeSnapshot(const ScriptItem& item, const ScreenKeys& shown);

// The screen's name and keys as JSON: {"screen": ..., "keys": [{"key",
// "cap", "label", "onScreen"}]}, texts in UTF-8 (a key's string byte for
// byte, "\u0000" for the two-character keys' first byte).
std::string screenKeysJson(const ScreenKeys& shown);

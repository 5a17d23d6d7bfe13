// The snapshot lines of a script: the picture, the plane, the text layer and
// the state, each written to its file.
#pragma once

#include "backends/headless/script.h"

// Writes the snapshot an item asks for; other items are ignored. A file that
// cannot be written ends the run with status 2.
void writeSnapshot(const ScriptItem& item);

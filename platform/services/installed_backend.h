// Inside the services: the backend installed by the executable, and the
// parts of the machine a new backend starts afresh.
#pragma once

#include "platform/backend/backend.h"

// Inline: every key and mouse poll goes through it.
extern Backend* installedBackend;
inline Backend& backend() { return *installedBackend; }

// The mouse driver's counters, latches and range as after power-on.
void resetMouseDriver();

// Inside the services: the backend installed by the executable (the null
// backend until then).
#pragma once

#include "platform/backend/backend.h"

// Inline: every key and mouse poll goes through it.
extern Backend* installedBackend;
inline Backend& backend() { return *installedBackend; }

// The stand-in until an executable installs its backend: no input, no output.
Backend* nullBackend();

// A new backend has been told no screen yet.
void forgetScreenShown();

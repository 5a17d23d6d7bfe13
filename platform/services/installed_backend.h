// Inside the services: the backend installed by the executable, and the
// parts of the machine a new backend starts afresh.
#pragma once

#include "platform/backend/backend.h"

Backend& backend();

// The mouse driver's counters, latches and range as after power-on.
void resetMouseDriver();

// Inside the services: the mouse driver's state (platform.h has its calls).
#pragma once

// The driver's counters, latches and range as after power-on.
void resetMouseDriver();

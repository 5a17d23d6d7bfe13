// What a backend asks of the services: to be installed, two looks at the
// picture, and the trace of headless runs. With platform/backend/backend.h
// it is all a backend includes of the layers below the program; the other
// headers of the services are theirs alone.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

// The backend the services use; set once by the executable's main before
// runProgram (null puts back the null backend, which has no input or output).
// A new backend is a new machine: pacing and the mouse driver start afresh.
void installBackend(Backend* backend);

// True when the picture last presented is the current one.
bool pictureUpToDate();

// Composes and presents the picture now if it changed since it was last
// presented.
void presentIfChanged();

// The trace of the program's calls of the screen, note and pointer services
// (one line per call), to a file, to a list, or both; null detaches either.
void setTraceFile(std::FILE* file);
void setTraceCapture(std::vector<std::string>* lines);

// The trace's form of a number, for other JSON a backend writes: %.9g. (Its
// texts are JSON string literals, jsonString in platform/text/json_string.h.)
std::string traceNumber(double v);

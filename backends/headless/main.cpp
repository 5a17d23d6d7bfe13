// rokuro on an in-memory screen driven by a script.
#include "backends/headless/headless_backend.h"

int main(int argc, char** argv) { return runHeadless(argc, argv); }

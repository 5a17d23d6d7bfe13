// rokuro on an in-memory screen driven by a script.
#include "platform/headless/headless_backend.h"

int main(int argc, char** argv) { return runHeadless(argc, argv); }

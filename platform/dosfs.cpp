/*
 * Gives the root of drive C: as a constant current directory.
 */
#include "platform/dosfs.h"

std::string currentDirectoryForState() { return "C:\\"; }

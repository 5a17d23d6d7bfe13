// The DOS view of the host file system: drives, the current directory, 8.3
// names, and the files the program reads and writes.
#pragma once

#include <string>

// The current drive and directory in DOS form, e.g. "C:\TMP\FIGS" (CP932).
std::string currentDirectoryForState();

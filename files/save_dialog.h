#pragma once

#include <string>

// Command code 5.
void saveFigureDialog();

// The dialogue's question for the name of a file to write, in rows 3 and 4:
// with a data name, whether to keep it (Y) or type another (N); without one,
// a name at once. Returns the name cut to 8 bytes, or "" when Enter alone
// cancelled. The data name itself is left as it was.
std::string askSaveName();

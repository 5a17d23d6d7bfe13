#pragma once

#include <string>

// Command code 5.
void saveFigureDialog();

// The dialogue's question for the name of a file to write, in rows 3 and 4:
// with a data name, whether to keep it (Y) or type another (N); without one,
// a name at once. Returns the name cut to 8 bytes, or "" when Enter alone
// cancelled. The data name itself is left as it was.
std::string askSaveName();

// The same question for any proposed name: with `proposal`, `question`
// (ending "(Y?, N?)") whether to keep it, N asking for another; without
// one, a name at once. Returns the name cut to 8 bytes, or "" when Enter
// alone cancelled.
std::string askSaveName(const std::string& proposal, const std::string& question);

// Asks, in the same rows and the same way, whether the existing file
// `fileName` is to be replaced: true for Y, false for N.
bool askReplace(const std::string& fileName);

// Asks for another name at once (after N to replacing), or "" on Enter alone.
std::string askAnotherName();

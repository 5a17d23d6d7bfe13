// Program entry: start-up, the command loop and the quit sequence.
#pragma once

#include <string>

// Runs rokuro on the installed backend; returns the exit status. A figure
// file's text given as startFigure is loaded before the first command.
// `carried`, what carryOver() gave at the end of an earlier run that ended
// with that drawing, brings back its data name and undo history with it (a
// restart in the same place: the web page's, after the program ended); an
// unreadable one is told in one line on stderr and left out.
int runProgram(const std::string& startFigure = {}, const std::string& carried = {});

// After a run: its data name and undo history as one line of printable
// ASCII, for runProgram's `carried`.
std::string carryOver();

// The start-up sequence: screen mode, mouse, the start value of
// every global, the hint page and the main screen.
void startUp();

void toggleGrid();

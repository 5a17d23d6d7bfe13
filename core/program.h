// Program entry: start-up, the command loop and the quit sequence.
#pragma once

#include <string>

// Runs rokuro on the installed backend; returns the exit status. A figure
// file's text given as startFigure is loaded before the first command.
int runProgram(const std::string& startFigure = {});

// The start-up sequence: screen mode, mouse, the start value of
// every global, the hint page and the main screen.
void startUp();

void toggleGrid();

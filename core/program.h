// Program entry: start-up, the command loop and the quit sequence.
#pragma once

// Runs rokuro on the installed backend; returns the exit status.
int runProgram();

// The start-up sequence: screen mode, mouse, the start value of
// every global, the hint page and the main screen.
void startUp();

void toggleGrid();

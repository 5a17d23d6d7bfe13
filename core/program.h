// Program entry: start-up, the command loop and the quit sequence.
#pragma once

// Runs rokuro on the installed backend; returns the exit status.
int runProgram();

void toggleGrid();
void drawPointCount();

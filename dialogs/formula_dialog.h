// The formula dialog ([Q]): the student types a textbook problem (y = f(x)
// on [a, b], the region between two curves, or x = g(y)), its axis and
// scale, and gets the figure the formulas give.
#pragma once

// Command code 21: opens with the formulas of the current figure when it was
// made from some, else with y = x^2 on [0, 2] about the x-axis. [1]..[7]
// retype an item, [Enter] makes the figure (as one edit, undone by [U]) and
// returns, or shows on row 21 what is wrong; [B] returns with nothing changed.
void formulaDialog();

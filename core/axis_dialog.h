// The axis dialog ([L]): the axis the profile turns about, chosen among the
// y-axis (the default), x = h, the x-axis, y = k and a line through two
// points; values typed in cm or picked on the sheet with the cursor.
#pragma once

void axisDialog();

// Picks a point of the sheet with the cursor from (startX, startY): the
// cursor keys and the ten-key pad move it (by the grid spacing when the grid
// binds the cursor), Enter or a left click on the sheet takes it, ESC or a
// right click gives up (false). The point is in the figure's coordinates,
// on the nearest grid point while the grid is shown.
bool pickSheetPoint(float startX, float startY, float& x, float& y);

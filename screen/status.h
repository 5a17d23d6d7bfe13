#pragma once

// The settings read-out in the lower right corner (rows 22-25, column 63).
void drawStatusLine();
// Shows the hint page when hidden, hides it when shown.
void toggleHintPage();

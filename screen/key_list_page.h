// The page listing every key: the drawing screen's, the approximation
// page's, the cut-away page's, the measurement page's and the window's own.
// [?] on the drawing screen opens it; [B] goes back.
#pragma once

void keyListPage();

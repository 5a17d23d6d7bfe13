// Profile editing: the operations of command codes 0, 1 and 3, and drawing
// the profile on the sheet.
#pragma once

void addVertex();         // command code 0, from cursorX/cursorY
void deleteLastVertex();  // command code 1
void eraseAll();          // command code 3
// Undo (redo false) or redo: puts back the drawing as it was and redraws the
// main screen, saying so on the message row; with nothing to undo or redo
// it only says that.
void stepThroughHistory(bool redo);
void drawProfile();

// The last drawing kept outside the program: whenever the drawing changes
// (an edit, undo, redo) its figure file's text goes to the keeper the
// backend chose (a file in the user's state directory, the browser's
// storage), at most once per change. A drawing of fewer than two vertices,
// which a figure file cannot hold, is not kept: the one before it stays, so
// that erasing all and quitting still leaves it to come back to.
#pragma once

#include <functional>
#include <string>

// Keeps a figure file's text; false when it could not.
using DrawingKeeper = std::function<bool(const std::string& figureText)>;

// Set before runProgram; none keeps nothing.
void setDrawingKeeper(DrawingKeeper keeper);

// The drawing the run starts with (empty, or the start figure) counts as
// kept: it is handed over only once it changes.
void startKeepingDrawing();

// Hands the drawing to the keeper when it changed since the last call.
void keepChangedDrawing();

// After the run: the drawing changed during it (into one of at least two
// vertices) and is in no figure file saved or loaded since, whether the
// keeper could keep it or not.
bool drawingUnsaved();

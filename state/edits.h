// The run's one edit history, fed by the edit points: every command that
// changes the drawing opens an edit just before it changes anything and
// closes it once done. An edit that changed nothing is not kept.
#pragma once

#include "state/history.h"

namespace state {

// The globals an edit changes, and putting them back.
EditState editState();
void restoreEditState(const EditState& s);

EditHistory& editHistory();

// Opens an edit from the present state (an edit already open stays open
// from its own start).
void beginEdit();
// Closes the open edit, keeping it for undo when it changed anything.
void endEdit();
// Drops the open edit (it changed nothing worth undoing).
void cancelEdit();

// Counts every change of the drawing: edits kept, undo and redo. Whoever
// keeps a copy of the drawing compares it with the count it saw last.
unsigned drawingChanges();
void noteDrawingChange();

}  // namespace state

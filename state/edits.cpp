/*
 * Turns each pair of beginEdit and endEdit into at most one undo step. The snapshot taken at the
 * opening is compared with the globals at the close, and is recorded and counted only if they
 * differ. Putting a state back does neither, so whoever calls restoreEditState must count that
 * change.
 */
#include "state/edits.h"

#include <optional>

#include "state/globals.h"

namespace state {

namespace {

EditHistory history;
std::optional<EditState> openEdit;
unsigned changes = 0;

}  // namespace

EditState editState() {
    EditState s;
    s.profile = profile;
    s.linkPending = linkPending;
    s.verticalNext = verticalNext;
    s.horizontalNext = horizontalNext;
    s.previousVertexX = previousVertexX;
    s.previousVertexY = previousVertexY;
    s.cursorX = cursorX;
    s.cursorY = cursorY;
    s.dataName = dataName;
    s.figureFormula = figureFormula;
    return s;
}

void restoreEditState(const EditState& s) {
    profile = s.profile;
    linkPending = s.linkPending;
    verticalNext = s.verticalNext;
    horizontalNext = s.horizontalNext;
    previousVertexX = s.previousVertexX;
    previousVertexY = s.previousVertexY;
    cursorX = s.cursorX;
    cursorY = s.cursorY;
    dataName = s.dataName;
    figureFormula = s.figureFormula;
}

EditHistory& editHistory() { return history; }

// Calls do not nest: a second begin changes nothing, and the first endEdit closes the edit.
void beginEdit() {
    if (!openEdit) openEdit = editState();
}

void endEdit() {
    if (!openEdit) return;
    if (!sameEditState(*openEdit, editState())) {
        history.record(*openEdit);
        noteDrawingChange();
    }
    openEdit.reset();
}

// Drops the snapshot only; the globals stay as they are.
void cancelEdit() { openEdit.reset(); }

unsigned drawingChanges() { return changes; }
void noteDrawingChange() { ++changes; }

}  // namespace state

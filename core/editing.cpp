#include "core/editing.h"

#include <cmath>
#include <optional>

#include "platform/services/platform.h"
#include "screen/main_screen.h"
#include "screen/message_row.h"
#include "state/edits.h"
#include "state/globals.h"
#include "state/sheet.h"

namespace {

void drawMarker(int i) { drawCircle(sheetToScreenX(state::vertexX[i]), sheetToScreenY(state::vertexY[i]), 2, 3); }

}  // namespace

void addVertex() {
    if (state::pointCount >= kMaxPoints) return;  // getCommand never asks for it; keep the arrays safe
    state::pointCount = state::pointCount + 1;
    const int n = state::pointIndex();
    state::vertexX[n] = state::cursorX;
    state::vertexY[n] = state::cursorY;
    state::linkFlag[n - 1] = state::linkPending;
    state::linkPending = 1;
    state::previousVertexX = state::cursorX;
    state::previousVertexY = state::cursorY;
}

void deleteLastVertex() {
    state::beginEdit();
    state::commandCode = 0;
    if (state::pointCount > 0) state::pointCount = state::pointCount - 1;
    const int n = state::pointIndex();
    drawMainScreen();
    drawProfile();
    // Element 0 of the vertex arrays always holds 0, so an emptied profile
    // leaves the previous vertex at (0, 0).
    state::previousVertexX = state::vertexX[n];
    state::previousVertexY = state::vertexY[n];
    // The cut state in force when the deleted vertex was added comes back.
    state::linkPending = state::linkFlag[n];
}

void eraseAll() {
    state::beginEdit();
    state::commandCode = 0;
    state::pointCount = 0;
    state::previousVertexX = 0;
    state::previousVertexY = 0;
    state::dataName = "";
    drawMainScreen();
    drawProfile();
}

void drawProfile() {
    const int count = state::pointIndex();
    if (count > 1) {
        for (int i = 1; i <= count - 1; ++i) {
            drawMarker(i);
            drawMarker(i + 1);
            if (state::linkFlag[i] == 1)
                drawLine(sheetToScreenX(state::vertexX[i]), sheetToScreenY(state::vertexY[i]),
                         sheetToScreenX(state::vertexX[i + 1]), sheetToScreenY(state::vertexY[i + 1]), 7);
        }
    } else if (count == 1) {
        drawMarker(1);
    } else {
        state::verticalNext = 0;
        state::horizontalNext = 0;
    }
}

void stepThroughHistory(bool redo) {
    state::commandCode = 0;
    EditHistory& history = state::editHistory();
    const std::optional<EditState> to = redo ? history.redo(state::editState()) : history.undo(state::editState());
    if (!to) {
        showMessage(nothingToStepText(redo), 4);
        return;
    }
    state::restoreEditState(*to);
    state::noteDrawingChange();
    drawMainScreen();
    drawProfile();
    // Redrawing an empty profile disarms [V] and [H]; they come back as they
    // were, like everything else.
    state::verticalNext = to->verticalNext;
    state::horizontalNext = to->horizontalNext;
    showMessage(steppedText(redo, redo ? history.redoCount() : history.undoCount()), 6);
}

#include "core/editing.h"

#include <cmath>

#include "platform/services/platform.h"
#include "screen/main_screen.h"
#include "state/globals.h"
#include "state/sheet.h"

namespace {

void drawMarker(int i) { drawCircle(sheetToScreenX(vertexX[i]), sheetToScreenY(vertexY[i]), 2, 3); }

}  // namespace

void addVertex() {
    if (pointCount >= kMaxPoints) return;  // getCommand never asks for it; keep the arrays safe
    pointCount = pointCount + 1;
    const int n = pointIndex();
    vertexX[n] = cursorX;
    vertexY[n] = cursorY;
    linkFlag[n - 1] = linkPending;
    linkPending = 1;
    previousVertexX = cursorX;
    previousVertexY = cursorY;
}

void deleteLastVertex() {
    commandCode = 0;
    if (pointCount > 0) pointCount = pointCount - 1;
    const int n = pointIndex();
    drawMainScreen();
    drawProfile();
    // Element 0 of the vertex arrays always holds 0, so an emptied profile
    // leaves the previous vertex at (0, 0).
    previousVertexX = vertexX[n];
    previousVertexY = vertexY[n];
    // The cut state in force when the deleted vertex was added comes back.
    linkPending = linkFlag[n];
}

void eraseAll() {
    commandCode = 0;
    pointCount = 0;
    previousVertexX = 0;
    previousVertexY = 0;
    dataName = "";
    drawMainScreen();
    drawProfile();
}

void drawProfile() {
    const int count = pointIndex();
    if (count > 1) {
        for (int i = 1; i <= count - 1; ++i) {
            drawMarker(i);
            drawMarker(i + 1);
            if (linkFlag[i] == 1)
                drawLine(sheetToScreenX(vertexX[i]), sheetToScreenY(vertexY[i]), sheetToScreenX(vertexX[i + 1]), sheetToScreenY(vertexY[i + 1]), 7);
        }
    } else if (count == 1) {
        drawMarker(1);
    } else {
        verticalNext = 0;
        horizontalNext = 0;
    }
}

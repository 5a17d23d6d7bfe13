// Program entry: start-up, the command loop and the quit sequence.
#include "core/program.h"

#include <cstdio>

#include "animation/rotation.h"
#include "core/division.h"
#include "core/globals.h"
#include "core/profile.h"
#include "dialogs/settings_dialog.h"
#include "files/browser.h"
#include "files/save_dialog.h"
#include "platform/dosfs.h"
#include "platform/platform.h"
#include "screen/command_input.h"
#include "screen/main_screen.h"
#include "screen/mouse.h"
#include "screen/status.h"
#include "shading/shading.h"
#include "solid/export_dialog.h"
#include "solid/measure_page.h"

namespace {

void fillTables() {
    const float angles[12] = {0.25f, 0.5f, 1, 2, 3, 4, 5, 6, 9, 10, 15, 20};
    const float spacings[12] = {2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 40, 60};
    for (int i = 1; i <= 12; ++i) {
        stepAngleTable[i] = angles[i - 1];
        gridSpacingTable[i] = spacings[i - 1];
    }
}

// After a command that took over the screen: restore the main screen and
// continue drawing from the last vertex.
void commonEpilogue() {
    commandCode = 0;
    drawMainScreen();
    drawProfile();
    previousVertexX = vertexX[pointIndex()];
    previousVertexY = vertexY[pointIndex()];
}

// After the directory browser: an empty profile brings the hint page back,
// and the next vertex starts a new piece either way.
void loadEpilogue() {
    if (pointCount > 0) {
        commonEpilogue();
    } else {
        commandCode = 0;
        pointCount = 0;
        previousVertexX = 0;
        previousVertexY = 0;
        hintVisible = 0;
        toggleHintPage();
        drawMainScreen();
        drawProfile();
    }
    linkPending = 0;
}

// The operation that owns a command code, for the codes that restore the
// main screen afterwards with the common epilogue.
void (*operationFor(int code))() {
    switch (code) {
        case kRotate: return rotationAnimation;
        case kSave: return saveFigureDialog;
        case kDivide: return divideLastSegment;
        case kShade: return shadedSolidDisplay;
        case kShadingSettings: return shadingSettingsDialog;
        case kRotationSettings: return rotationSettingsDialog;
        case kToggleGrid: return toggleGrid;
        case kGridSettings: return gridSettingsDialog;
        case kMeasure: return measurementPage;
        case kExportSolid: return exportSolidDialog;
        default: return nullptr;
    }
}

void commandLoop() {
    for (;;) {
        getCommand(previousVertexX, previousVertexY);
        // getCommand only sets whole codes 0..14.
        const int code = static_cast<int>(commandCode);
        if (code == kQuit) return;
        if (code == kAddVertex) {
            addVertex();
            drawPointCount();
        } else if (code == kDeleteVertex) {
            deleteLastVertex();
        } else if (code == kEraseAll) {
            eraseAll();
        } else if (code == kBrowse) {
            directoryBrowser();
            loadEpilogue();
        } else if (void (*operation)() = operationFor(code)) {
            operation();
            commonEpilogue();
        }
    }
}

}  // namespace

void startUp() {
    takeStartDirectory();
    fillTables();
    selectScreenMode();
    mouseReset();
    mouseSetRange(0, 0, 399, 639);

    commandCode = 0;
    linkPending = 0;
    dataName = "";
    pointCount = 0;
    previousVertexX = 0;
    previousVertexY = 0;
    hintVisible = 0;
    pointerToButton = 0;
    verticalNext = 0;
    horizontalNext = 0;

    rotationStepIndex = 4;
    rotationSound = 0;
    shadingStepIndex = 4;
    strongContrast = 1;

    gridVisible = 1;
    gridBinding = 0;
    gridSpacing = 10;

    toggleHintPage();
    drawMainScreen();
}

void toggleGrid() { gridVisible = gridVisible == 0 ? 1 : 0; }

void drawPointCount() {
    char text[64];
    std::snprintf(text, sizeof text, "%3d points  (max %3d)", pointIndex(), kMaxPoints);
    moveTextCursor(5, 16);
    setTextColor(2);
    printLine(text);
}

int runProgram() {
    try {
        setStateDumper(&globalsJson);
        startUp();
        commandLoop();
        clearScreen();
        setTextColor(7);
        return 0;
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

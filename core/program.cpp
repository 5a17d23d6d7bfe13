// Program entry: start-up, the command loop and the quit sequence.
#include "core/program.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "animation/rotation.h"
#include "core/axis_dialog.h"
#include "core/division.h"
#include "core/editing.h"
#include "core/last_drawing.h"
#include "core/worksheet_html.h"
#include "dialogs/formula_dialog.h"
#include "dialogs/settings_dialog.h"
#include "files/browser.h"
#include "files/figure_file.h"
#include "files/figure_io.h"
#include "files/save_dialog.h"
#include "formula/figure.h"
#include "measure/cutaway_page.h"
#include "measure/export_dialog.h"
#include "measure/measure_page.h"
#include "measure/slices_page.h"
#include "platform/backend/backend.h"
#include "platform/dos/dosfs.h"
#include "platform/services/platform.h"
#include "screen/command_input.h"
#include "screen/key_list_page.h"
#include "screen/main_screen.h"
#include "screen/message_row.h"
#include "screen/mouse.h"
#include "screen/status.h"
#include "shading/shading.h"
#include "state/edits.h"
#include "state/globals.h"
#include "texts/texts.h"

namespace {

// After a command that took over the screen: restore the main screen and
// continue drawing from the last vertex.
void commonEpilogue() {
    state::commandCode = 0;
    drawMainScreen();
    drawProfile();
    // What the command left to say once the drawing is back ([E]'s file).
    showKeptMessage();
    state::previousVertexX = state::vertexX[state::pointIndex()];
    state::previousVertexY = state::vertexY[state::pointIndex()];
}

// After the directory browser: an empty profile brings the hint page back,
// and the next vertex starts a new piece either way.
void loadEpilogue() {
    if (state::pointCount > 0) {
        commonEpilogue();
    } else {
        state::commandCode = 0;
        state::pointCount = 0;
        state::previousVertexX = 0;
        state::previousVertexY = 0;
        state::hintVisible = 0;
        toggleHintPage();
        drawMainScreen();
        drawProfile();
    }
    state::linkPending = 0;
}

// The dispatch of the command codes (screen/command_input.h) that take over
// the screen and then give it back to the drawing with the common epilogue:
// a new command is one row here. Adding, deleting and erasing points, [R],
// undo and redo and quitting are the command loop's own.
struct Operation {
    CommandCode code;
    void (*run)();
};
constexpr Operation kOperations[] = {
    {kRotate, rotationAnimation},
    {kSave, saveFigureDialog},
    {kDivide, divideLastSegment},
    {kShade, shadedSolidDisplay},
    {kShadingSettings, shadingSettingsDialog},
    {kRotationSettings, rotationSettingsDialog},
    {kToggleGrid, toggleGrid},
    {kGridSettings, gridSettingsDialog},
    {kMeasure, measurementPage},
    {kExportSolid, exportSolidDialog},
    {kSlices, slicesPage},
    {kCutaway, cutawayPage},
    {kKeyList, keyListPage},
    {kChooseAxis, axisDialog},
    {kFormula, formulaDialog},
};

void (*operationFor(int code))() {
    for (const Operation& operation : kOperations)
        if (operation.code == code) return operation.run;
    return nullptr;
}

// A figure handed over at start (a web page's link) is loaded as the
// directory browser loads a file, refused with the same message; it has no
// data name (unless one is carried over with it), so saving it asks for one.
void loadStartFigure(const std::string& text) {
    Profile loaded = state::profile;
    if (FileError error = parseFigureFile(text, loaded); error != FileError::None) {
        reportFileError(error);
    } else {
        state::profile = loaded;
        state::figureFormula = verifiedFormulaLine(text, loaded);
    }
    loadEpilogue();
}

// The data name and undo history an earlier run carried over, once its
// drawing is back.
void takeCarried(const std::string& carried) {
    std::string name;
    EditHistory history;
    if (!readCarriedText(carried, name, history)) {
        std::fprintf(stderr,
                     "rokuro: the data name and undo history carried over are unreadable; starting without them\n");
        return;
    }
    state::dataName = name;
    state::editHistory() = std::move(history);
    drawMainScreen();
    drawProfile();
}

// A formula figure whose vertices an edit changed is a drawn figure from
// then on (within the same edit, so undo brings the formula back).
void dropEditedFormula(const Profile& before, int code) {
    if (state::figureFormula.empty() || code == kFormula || code == kBrowse || code == kUndo || code == kRedo) return;
    if (std::memcmp(&before, &state::profile, sizeof(Profile)) == 0) return;
    state::beginEdit();
    state::figureFormula.clear();
    showMessage(text(TextId::FormulaEdited), 6);
}

void commandLoop() {
    Profile before;
    for (;;) {
        if (!state::figureFormula.empty()) before = state::profile;
        getCommand(state::previousVertexX, state::previousVertexY);
        // getCommand only sets whole command codes.
        const int code = static_cast<int>(state::commandCode);
        if (code == kQuit) return;
        clearMessage();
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
        } else if (code == kUndo || code == kRedo) {
            stepThroughHistory(code == kRedo);
        } else if (void (*operation)() = operationFor(code)) {
            operation();
            commonEpilogue();
            // A figure made from formulas: what editing it would do.
            if (code == kFormula && !state::figureFormula.empty()) showMessage(text(TextId::FormulaMadeHint), 6);
        }
        dropEditedFormula(before, code);
        // The edit the command opened (if any) ends with its epilogue.
        state::endEdit();
        keepChangedDrawing();
    }
}

}  // namespace

void startUp() {
    setWorksheetWriter(writeSlicesWorksheet);
    takeStartDirectory();
    selectScreenMode();
    mouseReset();
    mouseSetRange(0, 0, 399, 639);
    state::resetGlobals();
    state::cancelEdit();
    state::editHistory().clear();

    toggleHintPage();
    drawMainScreen();
}

void toggleGrid() { state::gridVisible = state::gridVisible == 0 ? 1 : 0; }

std::string carryOver() { return carriedText(state::dataName, state::editHistory()); }

int runProgram(const std::string& startFigure, const std::string& carried) {
    try {
        startUp();
        if (!startFigure.empty()) loadStartFigure(startFigure);
        if (!carried.empty() && state::pointIndex() >= 2) takeCarried(carried);
        startKeepingDrawing();
        commandLoop();
        clearScreen();
        setTextColor(7);
        return 0;
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

#include "core/last_drawing.h"

#include <utility>

#include "files/figure_file.h"
#include "files/figure_io.h"
#include "state/edits.h"
#include "state/globals.h"

namespace {

DrawingKeeper keeper;
unsigned changesSeen = 0;
std::string keptText;  // what the keeper holds, or the drawing the run started with
bool keptThisRun = false;

// The figure file's text of the drawing, "" for one a figure file cannot hold.
std::string drawingText() { return state::pointIndex() < 2 ? "" : figureFileText(state::profile); }

}  // namespace

void setDrawingKeeper(DrawingKeeper k) { keeper = std::move(k); }

void startKeepingDrawing() {
    changesSeen = state::drawingChanges();
    keptText = drawingText();
    keptThisRun = false;
}

void keepChangedDrawing() {
    if (!keeper || state::drawingChanges() == changesSeen) return;
    changesSeen = state::drawingChanges();
    std::string text = drawingText();
    if (text.empty() || text == keptText) return;
    // A drawing that could not be kept is tried again at the next change.
    if (keeper(text)) {
        keptText = std::move(text);
        keptThisRun = true;
    } else {
        keptText.clear();
    }
}

bool keptDrawingUnsaved() { return keptThisRun && !keptText.empty() && keptText != lastFigureFileText(); }

#include "core/last_drawing.h"

#include <utility>

#include "files/figure_file.h"
#include "files/figure_io.h"
#include "state/edits.h"
#include "state/globals.h"

namespace {

DrawingKeeper keeper;
unsigned changesSeen = 0;
std::string keptText;    // what the keeper holds, or the drawing the run started with
std::string handedText;  // the last drawing handed to the keeper this run, kept or not

// The figure file's text of the drawing, "" for one a figure file cannot hold.
std::string drawingText() { return state::pointIndex() < 2 ? "" : drawingFileText(); }

}  // namespace

void setDrawingKeeper(DrawingKeeper k) { keeper = std::move(k); }

void startKeepingDrawing() {
    changesSeen = state::drawingChanges();
    keptText = drawingText();
    handedText.clear();
}

void keepChangedDrawing() {
    if (!keeper || state::drawingChanges() == changesSeen) return;
    changesSeen = state::drawingChanges();
    std::string text = drawingText();
    if (text.empty() || text == keptText) return;
    handedText = text;
    // A drawing that could not be kept is tried again at the next change.
    if (keeper(text))
        keptText = std::move(text);
    else
        keptText.clear();
}

bool drawingUnsaved() { return !handedText.empty() && handedText != lastFigureFileText(); }

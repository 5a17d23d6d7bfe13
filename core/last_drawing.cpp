#include "core/last_drawing.h"

#include <utility>

#include "files/figure_file.h"
#include "files/figure_io.h"
#include "state/edits.h"
#include "state/globals.h"

namespace {

DrawingKeeper keeper;
unsigned changesSeen = 0;
std::string keptText;

}  // namespace

void setDrawingKeeper(DrawingKeeper k) {
    keeper = std::move(k);
    changesSeen = state::drawingChanges();
    keptText.clear();
}

void keepChangedDrawing() {
    if (!keeper || state::drawingChanges() == changesSeen) return;
    changesSeen = state::drawingChanges();
    if (state::pointIndex() < 2) return;
    std::string text = figureFileText(state::profile);
    if (text == keptText) return;
    // A drawing that could not be kept is tried again at the next change.
    keptText = keeper(text) ? std::move(text) : std::string();
}

bool keptDrawingUnsaved() { return !keptText.empty() && keptText != lastFigureFileText(); }

// The drawing and text-layer services: each call is traced, changes the
// screen model and marks the picture for the window's pacing.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/backend/backend.h"
#include "platform/display/font.h"
#include "platform/display/raster.h"
#include "platform/display/screen_model.h"
#include "platform/services/pacing.h"
#include "platform/services/platform.h"
#include "platform/services/trace.h"

// The font is checked before the screen model is touched, so a missing font ends the run through
// ProgramEnd with code 1 and leaves the picture as it was. Otherwise plane, text, text colour and
// palette all start afresh.
void selectScreenMode() {
    if (!fontAvailable()) {
        std::fprintf(stderr, "%s\n", fontMissingMessage().c_str());
        throw ProgramEnd{1};
    }
    ScreenModel& s = screenModel();
    s.clearPlane();
    s.clearText();
    s.textColour = 7;
    s.resetPalette();
    pacing::noteDrawing();
}

void clearScreen() {
    if (traceEnabled) traceCall("clearScreen", {});
    screenModel().clearPlane();
    screenModel().clearText();
    pacing::noteDrawing();
}

void setTextColor(int colour) {
    if (traceEnabled) traceCall("setTextColor", {static_cast<double>(colour)});
    // Only the low four bits count, so 17 selects colour 1 and -1 selects 15.
    screenModel().textColour = colour & 15;
}

void moveTextCursor(int row, int column) {
    if (traceEnabled) traceCall("moveTextCursor", {static_cast<double>(row), static_cast<double>(column)});
    // Callers count rows and columns from 1, the model from 0. Clamping comes before the
    // subtraction, so row 0 and row 1 both give model row 0, and a position past the edge lands on
    // the last row or column.
    screenModel().row = std::clamp(row, 1, kTextRows) - 1;
    screenModel().column = std::clamp(column, 1, kTextColumns) - 1;
}

void printText(const std::string& s) {
    if (traceEnabled) traceCallText("printText", s);
    screenModel().write(s);
    pacing::noteDrawing();
}

void printLine(const std::string& s) {
    if (traceEnabled) traceCallText("printLine", s);
    screenModel().write(s);
    screenModel().newLine();
    pacing::noteDrawing();
}

void drawLine(float x1, float y1, float x2, float y2, int colour) {
    if (traceEnabled) traceCall("drawLine", {x1, y1, x2, y2, static_cast<double>(colour)});
    raster::line(x1, y1, x2, y2, colour);
    pacing::noteDrawing();
}

// Draws a batch with the plane looked up once. The trace flag is tested outside the loops, and the
// traced loop writes one drawLine record per line, just as separate drawLine calls would. Pacing
// is told once, at the end, with the whole count.
void drawLines(const LineToDraw* lines, std::size_t count) {
    uint8_t* plane = raster::planeStart();
    if (traceEnabled) {
        for (std::size_t i = 0; i < count; ++i) {
            const LineToDraw& l = lines[i];
            traceCall("drawLine", {l.x1, l.y1, l.x2, l.y2, static_cast<double>(l.colour)});
            raster::line(plane, l.x1, l.y1, l.x2, l.y2, l.colour);
        }
    } else {
#if defined(__clang__)
#pragma clang loop unroll_count(4)
#endif
        for (std::size_t i = 0; i < count; ++i) {
            const LineToDraw& l = lines[i];
            raster::line(plane, l.x1, l.y1, l.x2, l.y2, l.colour);
        }
    }
    noteLinesDrawn(count);
}

bool drawingTraced() { return traceEnabled; }

uint8_t* planeForDots() { return raster::planeStart(); }

// Neither traces nor tells pacing: a caller drawing through this or through planeForDots has to
// report its lines with noteLinesDrawn.
void farLine(uint8_t* plane, float x1, float y1, float x2, float y2, int colour, uint8_t mark) {
    raster::line(plane, x1, y1, x2, y2, colour, mark);
}

// Lays the layers over the plane in order, so a later layer covers an earlier one. Rows top to
// bottom are inclusive and cut to the screen. Each layer is indexed with the plane's own offsets,
// so it needs the same layout, starting at row 0 even when top is larger. Pacing is not told here.
void layLayers(const uint8_t* const* layers, std::size_t count, int top, int bottom) {
    top = std::max(top, 0);
    bottom = std::min(bottom, kScreenHeight - 1);
    if (top > bottom) return;
    const std::size_t from = std::size_t{kScreenWidth} * static_cast<std::size_t>(top);
    const std::size_t to = std::size_t{kScreenWidth} * static_cast<std::size_t>(bottom + 1);
    uint8_t* plane = raster::planeStart();
    // Eight dots at a time: a painted dot has bit 3 set, so its byte of the
    // mask is 0xff; a row is a whole number of words.
    constexpr uint64_t kOnes = 0x0101010101010101u;
    static_assert(kScreenWidth % 8 == 0);
    for (std::size_t i = from; i < to; i += 8) {
        uint64_t dots;
        std::memcpy(&dots, plane + i, 8);
        for (std::size_t k = 0; k < count; ++k) {
            uint64_t painted;
            std::memcpy(&painted, layers[k] + i, 8);
            // The shift drags bits in from the neighbouring byte, and kOnes drops them. A layer
            // byte 0x0c gives 1, then mask 0xff, and the dot becomes 0x0c & 7 = 4. A byte 0x08
            // paints colour 0, while 0x00 leaves the dot beneath.
            const uint64_t mask = ((painted >> 3) & kOnes) * 0xff;
            dots = (dots & ~mask) | (painted & mask & (7 * kOnes));
        }
        std::memcpy(plane + i, &dots, 8);
    }
}

void noteLinesDrawn(std::size_t count) { pacing::noteDrawings(count); }

void drawBox(float x1, float y1, float x2, float y2, int colour) {
    if (traceEnabled) traceCall("drawBox", {x1, y1, x2, y2, static_cast<double>(colour)});
    raster::boxOutline(x1, y1, x2, y2, colour);
    pacing::noteDrawing();
}

void fillBox(float x1, float y1, float x2, float y2, int colour) {
    if (traceEnabled) traceCall("fillBox", {x1, y1, x2, y2, static_cast<double>(colour)});
    pacing::noteDrawing();
    raster::fillBox(x1, y1, x2, y2, colour);
}

void setPoint(float x, float y, int colour) {
    if (traceEnabled) traceCall("setPoint", {x, y, static_cast<double>(colour)});
    raster::setDot(x, y, colour);
    pacing::noteDrawing();
}

int pointColor(float x, float y) { return raster::dotColour(x, y); }

void drawCircle(float cx, float cy, float radius, int colour) {
    if (traceEnabled) traceCall("drawCircle", {cx, cy, radius, static_cast<double>(colour)});
    pacing::noteDrawing();
    raster::circle(cx, cy, radius, colour);
}

void setPalette(int entry, int colour) {
    if (traceEnabled) traceCall("setPalette", {static_cast<double>(entry), static_cast<double>(colour)});
    // Entry and colour both wrap to 0..7, so entry 9 changes entry 1 and the index stays in range.
    screenModel().palette[entry & 7] = static_cast<uint8_t>(colour & 7);
    pacing::noteDrawing();
}

void resetPalette() {
    if (traceEnabled) traceCall("resetPalette", {});
    screenModel().resetPalette();
    pacing::noteDrawing();
}

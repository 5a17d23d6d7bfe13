// The services every part of rokuro uses to reach the machine: the 640 x 400
// eight-colour graphics plane, the 80 x 25 text layer over it, the palette,
// the keyboard, notes, line input, the fatal error report and the mouse
// driver. Nothing above platform/ talks to SDL or to the host directly.
//
// Strings are CP932 (Shift-JIS) bytes; see platform/text/cp932.h for the
// _sj literal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/backend/screen_size.h"
#include "platform/display/dot_line.h"
#include "platform/errors/file_error.h"
#include "platform/text/cp932.h"

// ---- screen ----------------------------------------------------------------
// Coordinates may be fractional and are rounded half to even; dots off the
// plane are clipped; a colour counts by its lowest three bits.

// Puts the screen into its one mode: cleared plane and text, start palette.
// Loads the font; without one it reports on stderr and ends the program.
void selectScreenMode();

void clearScreen();
void setTextColor(int colour);             // 0..7 ink, 8..15 reverse video
void moveTextCursor(int row, int column);  // 1-based
void printText(const std::string& s);
void printLine(const std::string& s);
void drawLine(float x1, float y1, float x2, float y2, int colour);
void drawBox(float x1, float y1, float x2, float y2, int colour);
void fillBox(float x1, float y1, float x2, float y2, int colour);
void setPoint(float x, float y, int colour);
int pointColor(float x, float y);
void drawCircle(float cx, float cy, float radius, int colour);
void setPalette(int entry, int colour);
void resetPalette();

// Many lines at once, for pictures made of millions of short ones.
struct LineToDraw {
    float x1, y1, x2, y2;
    int colour;
};
// The lines in order, each drawn (and traced) exactly as drawLine would.
void drawLines(const LineToDraw* lines, std::size_t count);
// A picture painted in parts by several threads at once: true while a trace
// is written, when every line must go through drawLines in order instead.
bool drawingTraced();
// A layer is a plane of its own (kLayerSize bytes, a row after row of the
// screen's) on which one part of a picture is painted apart: 0 for a dot it
// leaves alone, 8 + the colour number for one it paints.
constexpr std::size_t kLayerSize = std::size_t{kScreenWidth} * kScreenHeight;
// Lays the layers on rows top..bottom of the screen, first to last: a dot
// takes the colour of the last layer that paints it, and keeps its own where
// none does. Threads laying disjoint rows may call it at the same time.
void layLayers(const uint8_t* const* layers, std::size_t count, int top, int bottom);
// The screen's plane, for a picture drawn by its dots (dotLine in
// platform/display/dot_line.h) without a trace; noteLinesDrawn marks it
// changed.
uint8_t* planeForDots();
// A line of such a picture that is not short or not wholly on the plane,
// on plane (the screen's or a layer), untraced, each dot or'd with mark, as
// drawLine draws it; threads painting layers of their own may call it at the
// same time (and dotLine).
void farLine(uint8_t* plane, float x1, float y1, float x2, float y2, int colour, uint8_t mark);
// Marks the picture changed by count lines drawn on layers or by their dots.
void noteLinesDrawn(std::size_t count);

// The animation calls this once a step is fully drawn: the window shows the
// step and waits for the next display frame. Headless returns at once.
void presentAnimationStep();

// ---- keyboard, notes, line input -------------------------------------------

// Never waits: "" when no key is waiting, else the oldest key, as the
// backend hands it out (platform/backend/backend.h): cursor keys and HELP are
// "\0" followed by 72/80/75/77 (up/down/left/right) or 79.
std::string readKey();

struct ScreenKeys;  // platform/backend/backend.h

// Tells the backend which screen is up and its keys, when that changed
// (backend.h, Backend::screenShown). Each screen calls it before it waits.
void showScreenKeys(const ScreenKeys& keys);

// "A" or "C": one short tone; returns when it has finished.
void playNote(const std::string& note);

enum class InputKind { Text, Number };
struct InputReply {
    std::string text;  // the item for a text reply
    float number = 0;  // the value for a number reply
};
// Line input at the text cursor: prompt + "? ", echo, backspace, one item,
// "再入力してください" and a retry on a refused reply. With a `lastColumn`
// (1-based), the reply reaches no further than that column of the prompt's
// row (the rest of the row when the prompt ends past it): what is typed
// beyond it is not taken (for a short answer in a band whose rows below hold
// something else).
InputReply inputLine(const std::string& prompt, InputKind kind, int lastColumn = 0);

// ---- errors and the end of the program -------------------------------------

// Shows the message on the text layer and stderr, waits (in the window) for a
// key or click, then ends the program with status 3.
[[noreturn]] void fatalError(FileError error);

// ---- mouse driver ----------------------------------------------------------
// The driver behind screen/mouse: functions 0-8 and 10 of the classic
// register interface. Positions are plane dots whatever the window size.

// The driver's functions, by their number in AX.
enum class MouseFunction : int16_t {
    Reset = 0,  // AX -1 and BX the button count when a driver is there, else AX 0
    ShowPointer = 1,
    HidePointer = 2,
    GetState = 3,         // BX buttons (1 left, 2 right), CX x, DX y
    SetPosition = 4,      // CX x, DX y
    PressInfo = 5,        // BX button (0 left, 1 right) -> AX buttons, BX count, CX x, DX y
    ReleaseInfo = 6,      // the same for releases
    HorizontalRange = 7,  // CX, DX the limits
    VerticalRange = 8,    // CX, DX the limits
    TextPointer = 10,     // nothing to show on this machine
};

void mouseInterrupt(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);

/*
 * Defines the globals and gives them their start values once during static initialisation, through
 * the constant at the end. That constant must stay below the strings, which have to exist before
 * resetGlobals assigns them.
 */
#include "state/globals.h"

namespace state {

float commandCode;
Profile profile;
// These four are other names for members of profile, so assigning a whole Profile changes them
// too.
float& pointCount = profile.pointCount;
float (&vertexX)[kMaxPoints + 1] = profile.vertexX;
float (&vertexY)[kMaxPoints + 1] = profile.vertexY;
float (&linkFlag)[kMaxPoints + 1] = profile.linkFlag;
float linkPending;
float previousVertexX;
float previousVertexY;
float cursorX;
float cursorY;
std::string dataName;
std::string figureFormula;
float hintVisible;
float pointerToButton;
int16_t lastButtonX;
int16_t lastButtonY;
float verticalNext;
float horizontalNext;
int16_t rotationStepIndex;
int16_t rotationSound;
int16_t shadingStepIndex;
int16_t strongContrast;
float gridVisible;
float gridBinding;
float gridSpacing;
PrintSettings printSettings;

// The argument leads the call to the overload beside Profile, so this is no recursion.
int pointIndex() { return pointIndex(profile); }

void resetGlobals() {
    commandCode = 0;
    linkPending = 0;
    dataName = "";
    figureFormula = "";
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

    printSettings = PrintSettings{};
}

namespace {
// The globals hold their start values from the beginning, before start-up
// gives them again.
[[maybe_unused]] const bool startValuesGiven = (resetGlobals(), true);
}  // namespace

}  // namespace state

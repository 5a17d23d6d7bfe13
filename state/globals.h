// All global state of rokuro: the profile, the data name, the cursor and
// toolbox flags and the settings, in namespace state. Owned by the command
// loop for the whole run; every command works on it directly.
#pragma once

#include <cstdint>
#include <string>

#include "state/print_settings.h"
#include "state/profile.h"
#include "state/tables.h"

// The globals, owned by the command loop for the whole run. Their start
// values are those resetGlobals gives them.
namespace state {

extern float commandCode;
extern Profile profile;
extern float& pointCount;
extern float (&vertexX)[kMaxPoints + 1];
extern float (&vertexY)[kMaxPoints + 1];
extern float (&linkFlag)[kMaxPoints + 1];
extern float linkPending;
extern float previousVertexX;
extern float previousVertexY;
extern float cursorX;
extern float cursorY;
extern std::string dataName;  // CP932
// The formula a figure was made from ([Q]), as its file keeps it after the
// vertices (a "FORMULA|..." line, CP932, without the line end); empty for a
// drawn figure. Editing the figure's vertices makes it a drawn one.
extern std::string figureFormula;
extern float hintVisible;
extern float pointerToButton;
extern int16_t lastButtonX;
extern int16_t lastButtonY;
extern float verticalNext;
extern float horizontalNext;
extern int16_t rotationStepIndex;
extern int16_t rotationSound;
extern int16_t shadingStepIndex;
extern int16_t strongContrast;
extern float gridVisible;
extern float gridBinding;
extern float gridSpacing;
extern PrintSettings printSettings;  // the sets [E] writes from the approximation page

// pointCount of the current profile as an array index, always within 0..500.
int pointIndex();

// Gives every global that start-up sets its start value: no profile, no data
// name, the hint page hidden, nothing armed, and the settings 4 (2 degrees),
// silent, 4, strong contrast, grid shown, free movement, spacing 10, the
// print settings' defaults. The
// vertex arrays, the cursor and the last button position keep their values.
void resetGlobals();

}  // namespace state

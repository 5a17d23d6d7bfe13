#include "state/globals.h"

float stepAngleTable[13];
float gridSpacingTable[13];

float commandCode = 0;
Profile profile;
float& pointCount = profile.pointCount;
float (&vertexX)[kMaxPoints + 1] = profile.vertexX;
float (&vertexY)[kMaxPoints + 1] = profile.vertexY;
float (&linkFlag)[kMaxPoints + 1] = profile.linkFlag;
float linkPending = 0;
float previousVertexX = 0;
float previousVertexY = 0;
float cursorX = 0;
float cursorY = 0;
std::string dataName;
float hintVisible = 0;
float pointerToButton = 0;
int16_t lastButtonX = 0;
int16_t lastButtonY = 0;
float verticalNext = 0;
float horizontalNext = 0;
int16_t rotationStepIndex = 4;
int16_t rotationSound = 0;
int16_t shadingStepIndex = 4;
int16_t strongContrast = 1;
float gridVisible = 1;
float gridBinding = 0;
float gridSpacing = 10;

int pointIndex() { return pointIndex(profile); }

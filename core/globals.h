// All global state of rokuro: the profile, the data name, the cursor and
// toolbox flags, the settings and the constant tables. Owned by the command
// loop for the whole run; every command works on it directly.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMaxPoints = 500;

// The drawn figure. Element 0 of vertexX/vertexY is never written and reads
// (0, 0); linkFlag(i) = 1 joins vertex i to vertex i + 1.
struct Profile {
    float pointCount = 0;
    float vertexX[kMaxPoints + 1] = {};
    float vertexY[kMaxPoints + 1] = {};
    float linkFlag[kMaxPoints + 1] = {};
};

// Command codes returned by getCommand.
enum CommandCode {
    kAddVertex = 0,
    kDeleteVertex = 1,
    kRotate = 2,
    kEraseAll = 3,
    kQuit = 4,
    kSave = 5,
    kBrowse = 6,
    kDivide = 7,
    kShade = 8,
    kShadingSettings = 9,
    kRotationSettings = 10,
    kToggleGrid = 11,
    kGridSettings = 12,
    kMeasure = 13,
    kExportSolid = 14,
};

extern float stepAngleTable[13];    // 1..12, degrees per step
extern float gridSpacingTable[13];  // 1..12, dots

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

// pointCount as an array index, always within 0..500: of a profile, and of
// the current one.
inline int pointIndex(const Profile& p) {
    float n = p.pointCount;
    if (!(n > 0)) return 0;
    if (n > kMaxPoints) return kMaxPoints;
    return static_cast<int>(n);
}
int pointIndex();

// Every global under its own name, as one JSON object (for automation).
std::string globalsJson();

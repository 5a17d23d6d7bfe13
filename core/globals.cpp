/*
 * Holds the drawing, cursor and settings that the commands share, with their first values, and
 * writes them out as one JSON object. The point count and the three vertex arrays are references
 * into the single profile, so both routes reach the same data. globalsJson reads the live values
 * and pastes in each formatter's result as it stands, so a formatter must return finished JSON.
 */
#include "core/globals.h"

#include "platform/dosfs.h"
#include "platform/platform.h"
#include "platform/trace.h"

float stepAngleTable[13];
float gridSpacingTable[13];

float commandCode = 0;
Profile profile;
// These four bind to the members themselves, so assigning a whole Profile to profile changes what
// they read without binding them again.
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

namespace {

// Numbers as the trace writes them; a value that is not a number is quoted
// so that the state stays valid JSON.
std::string number(double v) {
    std::string s = traceNumber(v);
    if (s == "nan" || s == "-nan" || s == "inf" || s == "-inf") return "\"" + s + "\"";
    return s;
}

// Conversion comes before quoting: the second byte of a CP932 character can be 0x5C, the
// backslash, which JSON reads as an escape.
std::string text(const std::string& cp932) { return jsonString(utf8(cp932)); }

std::string array(const float* values) {
    std::string out = "[";
    // The end is inclusive and element 0 is written too: three vertices give four values, an empty
    // profile one.
    for (int i = 0; i <= pointIndex(); ++i) {
        if (i) out += ",";
        out += number(values[i]);
    }
    return out + "]";
}

}  // namespace

std::string globalsJson() {
    std::string j = "{\n";
    auto field = [&](const char* name, const std::string& value) {
        j += "  \"";
        j += name;
        j += "\": ";
        j += value;
        j += ",\n";
    };
    field("commandCode", number(commandCode));
    field("pointCount", number(pointCount));
    field("vertexX", array(vertexX));
    field("vertexY", array(vertexY));
    field("linkFlag", array(linkFlag));
    field("linkPending", number(linkPending));
    field("previousVertexX", number(previousVertexX));
    field("previousVertexY", number(previousVertexY));
    field("cursorX", number(cursorX));
    field("cursorY", number(cursorY));
    field("dataName", text(dataName));
    field("hintVisible", number(hintVisible));
    field("pointerToButton", number(pointerToButton));
    field("lastButtonX", number(lastButtonX));
    field("lastButtonY", number(lastButtonY));
    field("verticalNext", number(verticalNext));
    field("horizontalNext", number(horizontalNext));
    field("rotationStepIndex", number(rotationStepIndex));
    field("rotationSound", number(rotationSound));
    field("shadingStepIndex", number(shadingStepIndex));
    field("strongContrast", number(strongContrast));
    field("gridVisible", number(gridVisible));
    field("gridBinding", number(gridBinding));
    field("gridSpacing", number(gridSpacing));
    // Written without field(), which ends its entry with a comma that JSON forbids after the last
    // one; new entries go above.
    j += "  \"currentDirectory\": " + text(currentDirectoryForState()) + "\n}\n";
    return j;
}

// The state snapshot: every global under its own name, as one JSON object.
#include "platform/headless/state_json.h"

#include "platform/dos/dosfs.h"
#include "platform/services/trace.h"
#include "platform/text/cp932.h"
#include "state/globals.h"

namespace {

// Numbers as the trace writes them; a value that is not a number is quoted
// so that the state stays valid JSON.
std::string number(double v) {
    std::string s = traceNumber(v);
    // The test is on the text, so these spellings must match what traceNumber writes for such
    // values.
    if (s == "nan" || s == "-nan" || s == "inf" || s == "-inf") return "\"" + s + "\"";
    return s;
}

// Converted to UTF-8 before quoting: in CP932 the second byte of a character can be 0x5C, which
// escaping byte by byte would take for a backslash.
std::string text(const std::string& cp932) { return jsonString(utf8(cp932)); }

// Writes elements 0 to pointIndex() inclusive, so the array needs at least pointIndex() + 1 of
// them: an index of 2 gives three values, a negative one gives "[]".
std::string array(const float* values) {
    std::string out = "[";
    for (int i = 0; i <= pointIndex(); ++i) {
        if (i) out += ",";
        out += number(values[i]);
    }
    return out + "]";
}

}  // namespace

std::string globalsJson() {
    std::string j = "{\n";
    // Ends every member with a comma, so another member must follow the last call. The name goes
    // in unescaped and must need no escaping.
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
    // Written without the helper because the last member may not have a trailing comma in JSON;
    // new fields belong above it.
    j += "  \"currentDirectory\": " + text(currentDirectoryForState()) + "\n}\n";
    return j;
}

// The state snapshot: every global under its own name, as one JSON object.
#include "backends/headless/state_json.h"

#include "platform/dos/dosfs.h"
#include "platform/services/backend_support.h"
#include "platform/text/cp932.h"
#include "platform/text/json_string.h"
#include "state/globals.h"

namespace {

// Numbers as the trace writes them; a value that is not a number is quoted
// so that the state stays valid JSON.
std::string number(double v) {
    std::string s = traceNumber(v);
    // JSON has no literal for these values, and the sign can be printed too, so all four spellings
    // are caught.
    if (s == "nan" || s == "-nan" || s == "inf" || s == "-inf") return "\"" + s + "\"";
    return s;
}

// Converts before quoting: the second byte of a CP932 character can equal a backslash, which
// escaping the raw bytes would break apart.
std::string text(const std::string& cp932) { return jsonString(utf8(cp932)); }

std::string array(const float* values) {
    std::string out = "[";
    // Runs from 0 up to and including pointIndex(), so an index of 3 gives four entries. The
    // position in the JSON array is then the index in the program's array, where the rotation
    // reads its vertices from 1.
    for (int i = 0; i <= state::pointIndex(); ++i) {
        if (i) out += ",";
        out += number(values[i]);
    }
    return out + "]";
}

}  // namespace

std::string globalsJson() {
    std::string j = "{\n";
    // Inserts value as it stands, so it must already be JSON, made by number, text or array. The
    // comma is added each time, which means a field can never be the last entry.
    auto field = [&](const char* name, const std::string& value) {
        j += "  \"";
        j += name;
        j += "\": ";
        j += value;
        j += ",\n";
    };
    field("commandCode", number(state::commandCode));
    field("pointCount", number(state::pointCount));
    field("vertexX", array(state::vertexX));
    field("vertexY", array(state::vertexY));
    field("linkFlag", array(state::linkFlag));
    // The axis is written as one array in the fixed order x, y, dx, dy, without names, so a reader
    // depends on that order.
    const Axis& a = state::profile.axis;
    field("axis", "[" + number(a.x) + "," + number(a.y) + "," + number(a.dx) + "," + number(a.dy) + "]");
    field("linkPending", number(state::linkPending));
    field("previousVertexX", number(state::previousVertexX));
    field("previousVertexY", number(state::previousVertexY));
    field("cursorX", number(state::cursorX));
    field("cursorY", number(state::cursorY));
    field("dataName", text(state::dataName));
    field("figureFormula", text(state::figureFormula));
    field("hintVisible", number(state::hintVisible));
    field("pointerToButton", number(state::pointerToButton));
    field("lastButtonX", number(state::lastButtonX));
    field("lastButtonY", number(state::lastButtonY));
    field("verticalNext", number(state::verticalNext));
    field("horizontalNext", number(state::horizontalNext));
    field("rotationStepIndex", number(state::rotationStepIndex));
    field("rotationSound", number(state::rotationSound));
    field("shadingStepIndex", number(state::shadingStepIndex));
    field("strongContrast", number(state::strongContrast));
    field("gridVisible", number(state::gridVisible));
    field("gridBinding", number(state::gridBinding));
    field("gridSpacing", number(state::gridSpacing));
    // Written by hand because the last entry must have no comma after it; new globals belong above
    // this line, through field.
    j += "  \"currentDirectory\": " + text(currentDirectoryForState()) + "\n}\n";
    return j;
}

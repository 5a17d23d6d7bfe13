// Shared helpers of the tests that draw or measure a profile: a profile in
// the globals, as a record or as a figure file's text, a few profiles with
// known solids, and one operation run in-process on the headless screen with
// a script, recording the trace of its drawing calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "screen/mouse.h"
#include "state/globals.h"
#include "tests/harness.h"

struct Vertex {
    float x, y, link;
    bool operator==(const Vertex&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Vertex& v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.link << ")";
}

inline void setProfile(const std::vector<Vertex>& vertices) {
    state::profile = Profile{};
    state::pointCount = static_cast<float>(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        state::vertexX[i + 1] = vertices[i].x;
        state::vertexY[i + 1] = vertices[i].y;
        state::linkFlag[i + 1] = vertices[i].link;
    }
}

// The same with the shading's step angle and contrast.
inline void setProfile(const std::vector<Vertex>& vertices, int16_t stepIndex, int16_t contrast) {
    setProfile(vertices);
    state::shadingStepIndex = stepIndex;
    state::strongContrast = contrast;
}

inline Profile profileOf(const std::vector<Vertex>& vertices) {
    Profile p;
    p.pointCount = static_cast<float>(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        p.vertexX[i + 1] = vertices[i].x;
        p.vertexY[i + 1] = vertices[i].y;
        p.linkFlag[i + 1] = vertices[i].link;
    }
    return p;
}

// The figure file's text for the vertices (CR LF lines).
inline std::string figureText(const std::vector<Vertex>& vertices) {
    std::string text = std::to_string(vertices.size()) + "\r\n";
    for (const Vertex& v : vertices) {
        char line[64];
        std::snprintf(line, sizeof line, "%g,%g,%g\r\n", v.x, v.y, v.link);
        text += line;
    }
    return text;
}

// ---- profiles with known solids ----------------------------------------------

// An open band r = 30 from height 0 to 50: a cylinder closed by two discs.
inline const std::vector<Vertex> kCylinder = {{30, 0, 1}, {30, 50, 0}};
// A cone of radius 30 and height 40, its apex on the axis.
inline const std::vector<Vertex> kCone = {{0, 40, 1}, {30, 0, 0}};
// A closed square ring: radius 20..40, height 0..10.
inline const std::vector<Vertex> kRing = {{20, 0, 1}, {40, 0, 1}, {40, 10, 1}, {20, 10, 1}, {20, 0, 0}};
// Two cones of radius 20 and height 10 meeting at a point of the axis.
inline const std::vector<Vertex> kDiabolo = {{20, 0, 1}, {0, 10, 1}, {20, 20, 0}};
// A bow-tie: the outline (100,0) (200,100) (200,0) (100,100) back to
// (100,0) crosses itself at (150,50) and runs round its two triangles
// opposite ways.
inline const std::vector<Vertex> kBowTie = {{100, 0, 1}, {200, 100, 1}, {200, 0, 1}, {100, 100, 1}, {100, 0, 0}};
// The cup wall (10,0) (10,10) (20,10) (20,-5) (5,-5) (5,5), closed along the
// axis: the wall down from (5,-5) to (5,5) passes through the bottom disc.
inline const std::vector<Vertex> kWallThroughDisc = {{10, 0, 1},  {10, 10, 1}, {20, 10, 1},
                                                     {20, -5, 1}, {5, -5, 1},  {5, 5, 0}};
// A vase whose radius swells, narrows and swells again.
inline const std::vector<Vertex> kVase = {{0, -60, 1}, {40, -60, 1}, {25, -20, 1},
                                          {45, 30, 1}, {20, 60, 1},  {30, 90, 0}};

// Four clicks on the drawing screen draw a cylinder of radius 50 and height
// 100 standing on the axis at both ends (profile (0, -100), (50, -100),
// (50, 0), (0, 0)).
inline const char* const kDrawCylinder = "click 320 300\nclick 270 300\nclick 270 200\nclick 320 200\n";

struct OperationRun {
    std::vector<std::string> trace;
    bool returned = false;  // the operation ended by itself, not with the script
    harness::Plane plane;   // the screen as the operation left it
};

// Runs operation in this process with the script as its input, followed by
// one empty key poll so that the poll taking a last key completes. The run is
// cut off when the operation asks for input after that.
inline OperationRun runOperation(void (*operation)(), const std::string& script) {
    harness::InProcess session(script + "idle 1\n");
    mouseReset();
    mouseSetRange(0, 0, 399, 639);
    session.clearTrace();
    OperationRun run;
    run.returned = session.run(operation) == -1;
    run.trace = session.trace();
    run.plane = session.plane();
    return run;
}

struct TracedLine {
    float x1, y1, x2, y2;
    int colour;
};

// The drawLine calls of trace entries from..to-1, in order.
inline std::vector<TracedLine> tracedLines(const std::vector<std::string>& trace, size_t from = 0,
                                           size_t to = SIZE_MAX) {
    std::vector<TracedLine> lines;
    for (size_t i = from; i < trace.size() && i < to; ++i) {
        if (trace[i].rfind("drawLine ", 0) != 0) continue;
        std::istringstream in(trace[i].substr(9));
        TracedLine l{};
        in >> l.x1 >> l.y1 >> l.x2 >> l.y2 >> l.colour;
        lines.push_back(l);
    }
    return lines;
}

// Index of the first trace entry equal to `entry` at or after `from`, or the
// trace's size.
inline size_t findEntry(const std::vector<std::string>& trace, const std::string& entry, size_t from = 0) {
    for (size_t i = from; i < trace.size(); ++i)
        if (trace[i] == entry) return i;
    return trace.size();
}

inline size_t countEntries(const std::vector<std::string>& trace, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& e : trace)
        if (e.rfind(prefix, 0) == 0) ++n;
    return n;
}

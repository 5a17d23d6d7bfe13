/*
 * Formats service calls as text lines and hands each one to a file, a list or both. The setters
 * keep traceEnabled in step with the two sinks; callers such as playNote test it first, so an
 * untraced call costs no formatting.
 */
#include "platform/services/trace.h"

#include <cstdio>
#include <vector>

#include "platform/services/backend_support.h"
#include "platform/services/platform.h"
#include "platform/text/json_string.h"

bool traceEnabled = false;

namespace {
std::FILE* traceFile = nullptr;
std::vector<std::string>* traceLines = nullptr;

void emit(const std::string& line) {
    if (traceFile) {
        std::fputs(line.c_str(), traceFile);
        std::fputc('\n', traceFile);
    }
    if (traceLines) traceLines->push_back(line);
}
}  // namespace

void setTraceFile(std::FILE* file) {
    traceFile = file;
    // Detaching one sink leaves tracing on while the other is attached.
    traceEnabled = traceFile || traceLines;
}

void setTraceCapture(std::vector<std::string>* lines) {
    traceLines = lines;
    traceEnabled = traceFile || traceLines;
}

// Nine significant digits tell any two floats apart.
std::string traceNumber(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    return buffer;
}

void traceCall(const char* name, std::initializer_list<double> numbers) {
    std::string line = name;
    for (double v : numbers) {
        line += ' ';
        line += traceNumber(v);
    }
    emit(line);
}

void traceCallText(const char* name, const std::string& cp932) {
    emit(std::string(name) + " " + jsonString(utf8(cp932)));
}

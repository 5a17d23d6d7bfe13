// The headless script: one command per line (docs/headless.md), read into a
// queue of input and snapshot items.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>

// A script line the runner cannot use.
struct ScriptError : std::runtime_error {
    int line;
    ScriptError(int l, const std::string& message) : std::runtime_error(message), line(l) {}
};

struct ScriptItem {
    enum Kind { Key, Move, Down, Up, Idle, Tap, Screen, Plane, Text, State, Keys } kind;
    int line = 0;        // line number in the script
    std::string source;  // the line as written
    std::string key;     // Key: the CP932 key string; Tap: the key as printed, CP932
    int x = 0, y = 0;    // Move
    bool right = false;  // Down / Up
    long count = 0;      // Idle
    std::string path;    // snapshots, absolute
};

// Reads a script; snapshot paths are taken relative to baseDir. Throws
// ScriptError.
std::deque<ScriptItem> parseScript(const std::string& text, const std::string& baseDir, bool& noMouse);

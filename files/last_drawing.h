// The last drawing kept on the host: a figure file in the user's state
// directory, rewritten whenever the drawing changes, so that a quit or a
// closed window loses nothing; `--last` starts with it.
#pragma once

#include <functional>
#include <string>

// $XDG_STATE_HOME/rokuro/last.qzt (XDG_STATE_HOME counts only as an absolute
// path); without it ~/.local/state/rokuro/last.qzt when homeDefault is set.
// "" when there is no such place.
std::string lastDrawingPath(bool homeDefault);

// Writes a figure file's text to path the way saving writes a figure (a
// complete temporary file renamed over the old one), making the directories
// it needs (private to the user). Returns "" or a one-line reason.
std::string keepLastDrawing(const std::string& path, const std::string& text);

// True for a figure file's text that can be started with: one the reader
// takes, of at least two vertices (one with fewer holds no vertex).
bool usableLastDrawing(const std::string& text);

// The figure kept at path when it is usable; otherwise "" with a one-line
// reason in `problem`.
std::string readLastDrawing(const std::string& path, std::string& problem);

// For a program's start with --last: the figure kept at path (path "" when
// there is no place), or "" after one line on stderr saying why there is
// none.
std::string lastDrawingToStart(const std::string& path);

// A keeper that writes each drawing to path; true when it was written. The
// first failure is told in one line on stderr, later ones are not.
std::function<bool(const std::string&)> lastDrawingKeeper(const std::string& path);

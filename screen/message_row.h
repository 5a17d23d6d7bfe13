// A short line below the drawing sheet (row 21, columns 1-40) that says
// what a command did or why it did nothing. It stays until the main screen
// is redrawn or the next command comes.
#pragma once

#include <cstddef>
#include <string>

// Writes `text` (CP932, at most 40 bytes) in text colour `colour`.
void showMessage(const std::string& text, int colour);
// Keeps `text` to be shown by showKeptMessage, for a command whose screen
// is redrawn before the user sees the result (the drawing screen's [E]).
void keepMessage(const std::string& text, int colour);
// Shows the kept message, if any, and forgets it.
void showKeptMessage();
// Blanks the row if a message is shown.
void clearMessage();

// What undo (redo false) and redo say when done, with the steps left that
// way, and when there is nothing to do.
std::string steppedText(bool redo, std::size_t left);
std::string nothingToStepText(bool redo);

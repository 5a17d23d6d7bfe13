// The settings dialogs: one frame driven by a description of each dialog.
#pragma once

#include <string>
#include <vector>

// How the twelve values of the first setting are written.
enum class ValueFormat {
    Spacing,  // whole dots, right-aligned in 3 columns, then "  ["
    Angle,    // degrees, shortest form, right-aligned in 4 columns, then " ["
};

// One explanation line of an option (text CP932).
struct NoteLine {
    int row;
    std::string text;
};

// Everything that tells one settings dialog from another. Texts are CP932.
struct SettingsDialogSpec {
    std::string title;         // row 3, column 11
    std::string firstHeading;  // row 5, column 11
    const float* values;       // table indexed 1..12; value n has the letter "A"+n-1
    ValueFormat valueFormat;
    int cellOutlineLeft;  // left x of each value cell's outline: 104 or 103
    std::string secondHeading;  // row 5, column 31
    std::string xLabel;  // 28 columns, row 7, column 32
    std::vector<NoteLine> xNotes;
    std::string mLabel;  // 28 columns, row 13, column 32
    std::vector<NoteLine> mNotes;
    int notesColumn;  // 36 or 32
    void (*applyValue)(int n);  // n = 1..12
    void (*applyX)();
    void (*applyM)();
};

// Draws the dialog over the main screen and applies every choice at once
// until [Q] or the close box; returns with the window still on the screen.
void runSettingsDialog(const SettingsDialogSpec& spec);

void gridSettingsDialog();      // command code 12
void rotationSettingsDialog();  // command code 10
void shadingSettingsDialog();   // command code 9

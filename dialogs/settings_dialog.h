// The settings dialogs: one frame driven by a description of each dialog.
#pragma once

#include <string>
#include <vector>

#include "texts/texts.h"

// How the twelve values of the first setting are written.
enum class ValueFormat {
    Spacing,  // whole dots, right-aligned in 3 columns, then "  ["
    Angle,    // degrees, shortest form, right-aligned in 4 columns, then " ["
};

// One explanation line of an option.
struct NoteLine {
    int row;
    TextId text;
};

// Everything that tells one settings dialog from another; where its texts
// stand is in frame_layout.h.
struct SettingsDialogSpec {
    TextId title;
    TextId firstHeading;
    const float* values;  // table indexed 1..12; value n has the letter "A"+n-1
    ValueFormat valueFormat;
    int cellOutlineLeft;  // left x of each value cell's outline: 104 or 103
    TextId secondHeading;
    TextId xLabel;  // 28 columns
    std::vector<NoteLine> xNotes;
    TextId mLabel;  // 28 columns
    std::vector<NoteLine> mNotes;
    int notesColumn;            // 36 or 32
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

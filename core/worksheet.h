// The worksheet for a class: the figure, its solid and its slices as the
// program draws them, the problem in words, and the table of N, the slice's
// width and V_N with the exact volume, which the blank copy leaves for the
// students to fill in. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure/slices_page.h"
#include "state/profile.h"

// A piece of the program's screen, 0xRRGGBB per dot, rows from the top.
struct WorksheetPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
};

struct WorksheetRow {
    int n = 0;
    std::string step, sum;  // the slice's width and V_N, with their units
};

struct Worksheet {
    std::string title, answersMark, nameLine;
    std::vector<std::string> problem;  // paragraphs
    std::string captionFigure, captionSolid, captionSlices;
    std::string headingN, headingStep, headingSum, exactLabel;
    std::vector<WorksheetRow> rows;
    std::string exact;  // the solid's volume, as k pi where it is one
    std::string footer;
    WorksheetPicture figure, solid, slicesSheet, slicesSolid;
    // The scale bar under the figure: its length in the figure's dots and its label.
    int scaleDots = 10;
    std::string scaleLabel = "1 cm";
};

// The worksheet of `figure` (with the verified formula line of its file, or
// "") cut as `choice` says; `name` is the figure's file name for the footer.
// Draws on the program's screen, which must have been started.
Worksheet makeWorksheet(const Profile& figure, const std::string& formulaLine, const SliceChoice& choice,
                        const std::string& name);

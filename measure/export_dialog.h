// Writing the solid as binary STL files next to the figures.
#pragma once

#include <string>
#include <vector>

#include "solid/print_set.h"
#include "solid/slices.h"

// What an [E] writes, each under a name of its own (docs/solid.md).
enum class ExportKind { Whole, Half, Discs, Shells };

// The name proposed for a kind from the data name, without ".STL", within
// 8 bytes: the whole solid "VASE", its half "VASEH", 8 discs "VASEN8", 8
// shells "VASES8", the data name cut to make room, never through a two-byte
// character. A set over several beds leaves room for the bed's digits.
// "" without a data name.
std::string proposedStem(const std::string& dataName, ExportKind kind, int n, int beds);

// The files of a set: "STEM.STL" on one bed, "STEM1.STL" ... "STEMk.STL" on
// k beds.
std::vector<std::string> setFileNames(const std::string& stem, int beds, const std::string& extension = "STL");

// Asks for the name of one file of `extension` ("HTM") as [E] does: the
// proposed stem kept or another typed, then before replacing a file that
// exists. "" when the user gave up.
std::string askOneFileName(const std::string& proposal, const std::string& extension);

// Command code 14 ([E]): proposes the whole solid's name (asking for one
// without a data name), asks before replacing a file, writes it at the
// shaded display's step angle and says on the message row under the sheet
// what it wrote. The data name stays as it was. A figure without a
// printable solid, or a file error, is shown on row 23 and ends the command.
void exportSolidDialog();

// The same for the half model lying on its cut, from the cut-away page.
// Returns what was written, for the page to show ("" when nothing).
std::string exportHalfSolidDialog();

// [E] on the approximation page: the slices of `sum` as a set to print by
// the print setting, the plan shown on row 2 before the name is asked for;
// refusals on row 23. Returns what was written ("" when nothing).
std::string exportSlicesDialog(const SolidMeasure& measure, const SliceSum& sum);

// What the print setting makes of `sum`, in at most three lines of 38
// columns, for the print dialog; and the same on one line of the page.
std::vector<std::string> printPlanLines(const SliceSum& sum, const PrintPlan& plan);
std::string printPlanRow(const SliceSum& sum, const PrintPlan& plan);

// A line over a black band across a page's text row `row`, where the pages
// say what [E] is about to write and what it wrote.
void showPageRow(int row, const std::string& text, int colour);

// Why a plan is refused, on row 23 (CP932).
std::string printRefusalText(const PrintPlan& plan);

// Writing the solid as a binary STL file next to the figures.
#pragma once

#include <string>

#include "platform/errors/file_error.h"
#include "solid/slices.h"

// Command code 14 ([E]): asks for the name as saving a figure does (the data
// name offered) and writes NAME.STL through the DOS view of the disk at the
// shaded display's step angle; the data name itself stays as it was. A
// figure without a printable solid, or a file error, is shown on row 23 and
// ends the command.
void exportSolidDialog();

// The same for the half model lying on its cut, from the cut-away page.
void exportHalfSolidDialog();

// The STL file of the current profile (or its half model) at `steps` round
// the axis under a DOS name, replacing an old one only once complete.
FileError writeSolidFile(const std::string& dosName, int steps, bool half = false);

// [E] on the approximation page: the slices of `sum` as separate bodies in
// one NAME.STL, asked for and written as exportSolidDialog does. Nothing to
// print is shown on row 23.
void exportSlicesDialog(const SliceSum& sum);

// The STL file of the slices of `sum` at `steps` round the axis.
FileError writeSlicesFile(const std::string& dosName, const SliceSum& sum, int steps);

// Writing the solid as a binary STL file next to the figures.
#pragma once

#include "solid/slices.h"

// Command code 14 ([E]): asks for the name as saving a figure does (the data
// name offered) and writes NAME.STL through the DOS view of the disk at the
// shaded display's step angle; the data name itself stays as it was. A
// figure without a printable solid, or a file error, is shown on row 23 and
// ends the command.
void exportSolidDialog();

// The same for the half model lying on its cut, from the cut-away page.
void exportHalfSolidDialog();

// [E] on the approximation page: the slices of `sum` as separate bodies in
// one NAME.STL, asked for and written as exportSolidDialog does. Nothing to
// print is shown on row 23.
void exportSlicesDialog(const SliceSum& sum);

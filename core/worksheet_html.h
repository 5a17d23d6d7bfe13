// The worksheet as a web page to print: two A4 pages, the blank copy and
// the answers copy, its pictures inside it, nothing it loads or runs.
#pragma once

#include <string>

#include "core/worksheet.h"

// UTF-8 HTML with print styles (A4, a page break between the copies).
std::string worksheetHtml(const Worksheet& sheet);

// A picture as an 8-bit BMP file (its colours in the palette, at most 256).
std::string bmpBytes(const WorksheetPicture& picture);

// [W] on the approximation page: asks for the name (the data name and W,
// "VASEW.HTM", proposed as [E] proposes its own) and writes the worksheet
// of the current figure there as a web page to print (worksheet_html.h).
// Returns what it wrote, or "" when nothing was written (a refusal or an
// error is shown on row 23).
std::string writeSlicesWorksheet(const SliceChoice& choice);

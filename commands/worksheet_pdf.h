// The worksheet as one A4 page of PDF, through Cairo's PDF surface, its
// Japanese in a CJK font of the system (Debian's fonts-noto-cjk).
#pragma once

#include <string>

#include "core/worksheet.h"

// The PDF file's bytes; the blank copy leaves every answer out (the table's
// widths and sums, the volume), the answers copy fills them in. "" when
// Cairo fails.
std::string worksheetPdf(const Worksheet& sheet, bool answers);

// Whether the CJK font the page asks for is installed; without it Cairo
// falls back to a font that may lack the Japanese.
bool worksheetFontInstalled();

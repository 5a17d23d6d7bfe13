// The lines of a DIR listing as the DOS view writes them and the directory
// browser reads them back: one line per entry with the name in columns 1-8,
// the extension in columns 10-12, then the size or "<DIR>" and the date and
// time; before them the volume line and the directory line, after them the
// totals, each starting with a blank.
#pragma once

#include <cstddef>
#include <string>

#include "platform/text/cp932.h"

namespace dirListing {

// Offsets and widths of an entry line's fields, in bytes.
constexpr std::size_t kNameColumn = 0;
constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kExtensionColumn = 9;
constexpr std::size_t kExtensionWidth = 3;
constexpr std::size_t kSizeColumn = 13;
constexpr std::size_t kSizeWidth = 9;

// What stands in the size field of a directory's line.
constexpr const char* kDirectoryMark = "<DIR>";

// The start of the line that names the listed directory (its DOS path
// follows).
inline const std::string& directoryLineStart() { return " ディレクトリは "_sj; }

}  // namespace dirListing

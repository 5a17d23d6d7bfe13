// The DOS DIR listing of the current directory, as the DOS view writes it and
// the directory browser reads it back: one line per entry with the name in
// columns 1-8, the extension in columns 10-12, then the size or "<DIR>" and
// the date and time; before them the volume line and the directory line,
// after them the totals, each starting with a blank.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/dos/dosfs.h"
#include "platform/errors/file_error.h"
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

// The listing's lines of a directory: a volume line, the line
// " ディレクトリは C:\...", one line per entry ("." and ".." only below the
// root; name order) and the totals. The directory line fits 80 columns:
// leading directories give way to "…" ("C:\…\PARENT\CURRENT").
std::vector<std::string> dirListingLines(const DosDirectory& directory);

// The listing of the current directory (readCurrentDirectory, then the
// lines). With `leftOutLongPaths`, whether entries were left out because
// their host path is too long.
FileError listCurrentDirectory(std::vector<std::string>& lines, bool* leftOutLongPaths = nullptr);

// The listing of the nearest directory above that can be listed, made
// current (readNearestDirectoryAbove).
FileError listNearestDirectoryAbove(std::vector<std::string>& lines, bool* leftOutLongPaths = nullptr);

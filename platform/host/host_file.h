// Reading and replacing files of the host, the one way every part of the
// program does it. Paths are the host's own (UTF-8 bytes). Each operation
// returns 0 or an errno value: that of the call that failed, or one of the
// refusals named below.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Reads at most maxBytes of a regular file. The file is opened without
// blocking, so a FIFO or a device named like a file cannot hang the reader;
// anything but a regular file is refused: EISDIR for a directory, EINVAL for
// the rest. `contents` is empty after a failure.
int readHostFile(const std::string& path, std::string& contents, std::size_t maxBytes);

// Creates `path` with `contents`, or replaces the file it names, so that at
// every moment the name holds either the old file or the whole new one:
//  - a symbolic link is followed, and its target is replaced in the target's
//    own directory (the link stays a link);
//  - the data goes to a temporary dot-file ".rokuro-PID-RANDOM.tmp" beside
//    the target, created exclusively, synced, and renamed over the target;
//    the directory is synced after the rename; after a failure the
//    temporary file is gone and the old file is as it was;
//  - the old file's permission bits, owner and group are kept; a file with
//    several hard links, or one whose owner this user cannot give to a new
//    file, is instead written in place once the temporary file is complete
//    and synced, its new size reserved on the disk first, so that it keeps
//    its links and owner (only an I/O error or a crash during that copy can
//    leave it part old, part new);
//  - refused, and left as it was: a read-only file (no write permission bit
//    at all, which binds root too, or one this user may not write) with
//    EACCES, a directory with EISDIR, anything else that is no regular file
//    with EINVAL. The target is checked again just before the rename.
// Temporary files of this program left in that directory by a save that
// never finished (older than a minute, their process gone) are removed first.
int replaceHostFile(const std::string& path, std::string_view contents);

// The same, with the new contents written by `write` into the temporary
// file's descriptor (for data made piece by piece); `write` returns 0 or an
// errno value, which is then returned.
int replaceHostFile(const std::string& path, const std::function<int(int fd)>& write);

// True for the name of a temporary file replaceHostFile makes.
bool isHostTemporaryName(std::string_view name);

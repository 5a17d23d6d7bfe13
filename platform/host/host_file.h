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

// What a replace did beside writing the file, for the one who saved.
struct ReplaceNotes {
    // The name had other hard links: this name now holds the new contents,
    // the other names still the old.
    bool otherLinksKeptOld = false;
    // The old file's owner could not be given to the new one (only root can
    // give a file away): the saver owns it now.
    bool ownerNotKept = false;
    // A failure that came after the rename (the directory could not be
    // synced): the name may already hold the new contents.
    bool mayBeNew = false;
    // The directory lets no new file be made, though the old file itself
    // may be writable: a save never writes a file in place, so it is refused.
    bool folderNotWritable = false;
    // A temporary file that could not be removed after a failure ("" when
    // none was left).
    std::string temporaryLeft;
    // Refused (EFBIG) as larger than the web page stores: kLargestPageFile.
    bool tooLargeForPage = false;
};

// The largest file the web page writes: its drive lives in the browser's
// storage, one record a file, and a larger one is refused before it is
// written (an [N] set of 256 slices can reach hundreds of megabytes).
constexpr std::size_t kLargestPageFile = std::size_t{64} << 20;

// Whether a file of this size can be written here: always natively, up to
// kLargestPageFile in the web page (to refuse a large model before it is made).
bool hostTakesFileOf(std::size_t bytes);

// How replaceHostFile goes about it.
struct ReplaceOptions {
    // Sync the new file before the rename and the directory after it.
    bool sync = true;
    // Remove the temporary files that saves which never finished left in the
    // directory (a scan of it; one who writes the same place again and again
    // does it once).
    bool sweepTemporaries = true;
};

// Refuses an output no save may write, before anything is made: EISDIR for a
// directory; EINVAL for anything else that is no regular file, and for a
// path whose symbolic links lead into /proc, /dev or /sys or onto another
// file system that is no real one (a link to /proc/self/fd/1 would replace
// whatever stdout is). An absent file is fine. 0 when it may be written.
int checkHostOutput(const std::string& path);

// Creates `path` with `contents`, or replaces the file it names, so that at
// every moment the name holds either the old file or the whole new one. No
// file is ever written in place:
//  - a symbolic link is followed, as checkHostOutput allows, and its target
//    is replaced in the target's own directory (the link stays a link);
//  - the data goes to a temporary dot-file ".rokuro-PID-RANDOM.tmp" beside
//    the target, created exclusively, synced, and renamed over the target;
//    the directory is synced after the rename; after a failure the
//    temporary file is gone (or named in the notes) and the old file is as
//    it was;
//  - the old file's permission bits, extended attributes (ACLs among them),
//    owner and group go to the new file as far as the saver may give them
//    (the notes say when the owner could not be kept); a file with other
//    hard links is replaced under this name only (the notes say so);
//  - refused, and left as it was: a read-only file (no write permission bit
//    at all, which binds root too, or one this user may not write) with
//    EACCES, a directory with EISDIR, anything checkHostOutput refuses with
//    EINVAL, and, with EACCES and notes.folderNotWritable, a file in a
//    directory where this user cannot make the new one. The target is
//    checked again just before the rename.
// Temporary files of this program left in that directory by a save that
// never finished (older than a minute, their process gone) are removed first.
int replaceHostFile(const std::string& path, std::string_view contents, ReplaceNotes* notes = nullptr,
                    ReplaceOptions options = {});

// The same, with the new contents written by `write` into the temporary
// file's descriptor (for data made piece by piece); `write` returns 0 or an
// errno value, which is then returned.
int replaceHostFile(const std::string& path, const std::function<int(int fd)>& write, ReplaceNotes* notes = nullptr,
                    ReplaceOptions options = {});

// True for the name of a temporary file replaceHostFile makes.
bool isHostTemporaryName(std::string_view name);

// For tests: the calls of the writer that a real disk can fail where a test
// disk would not (syncing, removing the temporary file), replaced; null puts
// the real ones back.
struct HostWriterFaults {
    int (*fsync)(int fd) = nullptr;
    int (*unlink)(const char* path) = nullptr;
};
void setHostWriterFaults(const HostWriterFaults& faults);

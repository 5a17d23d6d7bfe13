// The DOS view of the host file system: drives, the current directory, 8.3
// names, and the files the program reads and writes.
//
// Drive C: is the host root "/" (or the directory ROKURO_DRIVE_C names), and
// the program starts in the host directory it was started from (taken once;
// when it is gone, C: has no current directory and everything relative to it
// is path not found). Another letter X is a drive only when the environment
// variable ROKURO_DRIVE_X names a directory, which is then its root; the
// other letters are not ready. Names are shown upper case in 8.3 form; a host
// name that does not fit (or has characters CP932 lacks) is shown under an
// alias such as "LONGNA~1.QZT", which every lookup resolves back; a name once
// given keeps meaning the same host file while the program runs. Dot-files
// have no DOS name. Lookups ignore ASCII case, as DOS does. All names and paths here are CP932.
//
// Operations return FileError::None or the DOS error.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "platform/errors/file_error.h"
#include "platform/host/host_file.h"

// The current drive and directory in DOS form, e.g. "C:\TMP\FIGS".
std::string currentDirectoryForState();

// The host directory of the current drive's current directory.
std::string currentHostDirectory();

// The current drive letter, upper case.
char currentDrive();

// Makes drive `letter` (either case) current, keeping each drive's own
// current directory. Not ready (71) for a letter that is no drive.
FileError changeDrive(char letter);

// Changes the current directory of the current drive: a name, "..", or a DOS
// path such as "SUB\DEEP", "..\OTHER" or "\TMP". Path not found (76) when it
// does not name a directory that can be read, or would leave the drive's root.
FileError changeDirectory(const std::string& dosPath);

// A directory as a listing shows it.
struct DosEntry {
    std::string name;  // "BASE.EXT" or "BASE"
    bool directory = false;
    long long size = 0;
    time_t modified = 0;
};
struct DosDirectory {
    char drive = 'C';
    std::vector<std::string> components;  // the DOS names of the directories from the drive's root down
    time_t modified = 0;                  // of the directory itself
    unsigned long long freeBytes = 0;     // on its disk
    std::vector<DosEntry> entries;        // its files and sub-directories (no dot-files), host order
    // Entries were left out because their host path is longer than the
    // host allows (they could be neither opened nor entered).
    bool leftOutLongPaths = false;
};

// Reads the current directory. Path not found (76) when it has vanished,
// cannot be read or is not known; not ready (71) when the drive's root has
// gone. The current directory stays as it was.
FileError readCurrentDirectory(DosDirectory& out);

// After a reading failed: reads the nearest directory above the current one
// that can be listed (the drive's root when the current one is not known), or
// drive C:'s when the drive's root has gone too, and makes it current. The
// move is made only with a reading that succeeds, for the caller to show.
FileError readNearestDirectoryAbove(DosDirectory& out);

// Reads at most maxBytes of a file named by a DOS name or path.
FileError readDosFile(const std::string& dosName, std::string& contents, std::size_t maxBytes);

// Whether a DOS name or path names an existing entry (a file or a
// directory), matched without regard to case; false when it cannot be
// looked up, which writing it then reports.
bool dosFileExists(const std::string& dosName);

// Creates or replaces a file named by a DOS name or path with `contents`,
// through replaceHostFile (platform/host/host_file.h): a failure leaves any
// previous file as it was, links and permissions are kept. An existing file
// whose name matches without regard to case is the one replaced; one that
// may not be written, or has no write permission bit at all, is left as it
// was (70), as is one in a folder where no new file can be made
// (FolderReadOnly); a failure after the rename is MayBeWritten. `notes`, when
// given, tells what the saver should know of a save (other hard links keeping
// the old contents, a temporary file left behind).
FileError replaceDosFile(const std::string& dosName, const std::string& contents, ReplaceNotes* notes = nullptr);

// The DOS error closest to a host error (errno) of creating or replacing a
// file: a name that stands for a directory or cannot be renamed over is a
// bad file name (64), a failing disk a device not ready (68), and so on.
FileError dosWriteError(int hostError);

// The DOS 8.3 names a host directory's entries are shown under, in host order
// (for tests): host name -> DOS name. Names given before are kept.
std::vector<std::pair<std::string, std::string>> dosNamesOf(const std::string& hostDirectory);

// Takes the host's working directory as drive C:'s current directory, once;
// the program calls it as it starts.
void takeStartDirectory();

// Forgets the drives, the current directories and the names given; the next
// use starts again from the host's working directory and the environment (for
// tests).
void resetDosView();

// The errors of files and devices the program can meet: the DOS error
// numbers, and the refusals of a figure file the reader adds to them. Each
// has one message in one table.
#pragma once

#include <string>

enum class FileError : int {
    None = 0,
    FileNotFound = 53,
    DiskFull = 61,
    ReadPastEnd = 62,
    BadFileName = 64,
    DeviceUnavailable = 68,
    WriteProtected = 70,
    DiskNotReady = 71,
    PathNotFound = 76,
    TooManyPoints = 1001,       // a figure file's count above 500
    CountNotWhole = 1002,       // a figure file's count with a fraction
    NotNumber = 1003,           // a figure file's value that is no number
    NumberTooLarge = 1004,      // a figure file's number beyond single precision
    BadAxis = 1005,             // a figure file's axis that is no line (zero direction, not finite)
    SolidCrossesAxis = 2001,    // a piece with points on both sides of the axis: no solid to write
    SolidWithoutVolume = 2002,  // no piece encloses a volume
    SolidTooLarge = 2003,       // a model coordinate or area beyond single precision
    SolidTooFine = 2004,        // a model triangle that single precision rounds to no area
    MayBeWritten = 3001,        // renamed into place, then the disk failed its sync: the file may be new already
    FolderReadOnly = 3002,      // the file may be writable, its folder takes no new file, and saves make one
    TooLargeForPage = 3003,     // larger than the web page stores (kLargestPageFile)
};

// The message of an error, CP932: "ファイルが見つかりません(ERR=53)" for a DOS
// error, the plain text for a figure file's refusal.
const std::string& errorMessage(FileError error);

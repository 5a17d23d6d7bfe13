// The errors of files and devices the program can meet, with their messages.
#pragma once

#include <string>

// DOS error numbers the program can meet.
enum DosError {
    kErrFileNotFound = 53,
    kErrDiskFull = 61,
    kErrReadPastEnd = 62,
    kErrBadFileName = 64,
    kErrDeviceUnavailable = 68,
    kErrWriteProtected = 70,
    kErrDiskNotReady = 71,
    kErrPathNotFound = 76,
};

// The message of an error number, CP932, e.g. "ファイルが見つかりません(ERR=53)".
const std::string& errorMessage(int code);

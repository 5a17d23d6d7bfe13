// Figure files on the disk: saving and loading the current profile, and the
// report of a file error.
#pragma once

#include <string>

// Writes the current profile under a DOS file name, replacing an existing file
// of that name only once the new one is complete. Returns 0 or a DOS error.
int writeFigureFile(const std::string& fileName);

// Loads a DOS file name into the current profile; on any error the profile is
// left untouched. Returns 0 or the error.
int readFigureFile(const std::string& fileName);

// The message of an error returned above (CP932).
const std::string& fileErrorMessage(int code);

// Shows the message at row 23, column 1 in text colour 4 and waits for a key
// or a click, for a command that then ends as if cancelled.
void reportFileError(int code);

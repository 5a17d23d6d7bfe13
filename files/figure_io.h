// Figure files on the disk: saving and loading the current profile, and the
// report of a file error.
#pragma once

#include <string>

#include "platform/errors/file_error.h"
#include "platform/host/host_file.h"

// Writes the current profile under a DOS file name, replacing an existing file
// of that name only once the new one is complete. Returns FileError::None or
// a DOS error.
FileError writeFigureFile(const std::string& fileName, ReplaceNotes* notes = nullptr);

// The figure file's text of the current drawing: the profile, and the
// formula it was made from when it was.
std::string drawingFileText();

// Loads a DOS file name into the current profile; on any error the profile is
// left untouched. Returns FileError::None or the error.
FileError readFigureFile(const std::string& fileName);

// The figure file text of the profile written or loaded last by the two
// above ("" before either), to tell whether the drawing is in a file.
const std::string& lastFigureFileText();

// Shows text at row 23, column 1 in the text colour given, on a black band
// cleared across the row, and waits for a key or a click.
void showRowMessage(const std::string& text, int colour);

// Shows the message at row 23, column 1 in text colour 4 and waits for a key
// or a click, for a command that then ends as if cancelled.
void reportFileError(FileError error);

// After a save, made or failed: what the saver should know beside its
// error, each in a row message (other hard links of the file keeping the old
// contents; a temporary file that could not be removed). Nothing when there
// is nothing to tell.
void reportWriteNotes(const ReplaceNotes& notes);

// The figure file format: the number text, the writer and the reader of the
// small CR LF text files that keep one profile each. Pure: it sees only the
// profile it is given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/errors/file_error.h"
#include "state/profile.h"

// One value as it stands in a figure file: 7 significant digits, "0", "1200",
// ".5", "-.05", "1.5E-08", "1E+07".
std::string figureNumberText(float value);

// The whole file of a profile: the count line, then one line per vertex,
// then, for an axis other than the default, the line "AXIS,x,y,dx,dy".
std::string figureFileText(const Profile& p);

// Reads a file's text into `into`, which holds the profile the result starts
// from (a count of 1 keeps vertex 1 as it was). Numbers are separated by
// commas or line ends; the axis from its line after the vertices, the
// default without one. Returns FileError::None or the error (a figure
// file's refusal or ReadPastEnd); `into` is then unusable.
FileError parseFigureText(std::string_view text, Profile& into);

// The most of a figure file any reader takes: a figure holds at most 501
// short lines, and anything past this much is never needed.
constexpr std::size_t kFigureFileCap = 1 << 20;

// A figure file's text as every reader of the program takes it: of a text
// longer than kFigureFileCap (read as kFigureFileCap + 1 bytes, to tell)
// only the whole items within the cap, then parseFigureText.
FileError parseFigureFile(std::string text, Profile& into);

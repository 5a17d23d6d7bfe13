// Pinned pictures: a screen as the headless runner saves it (an RGB PNG),
// compared dot for dot with its copy in tests/data/screens/. After an intended
// change, tools/record.sh (ROKURO_RECORD=1) writes the new picture over the
// pinned one; either way a changed picture leaves NAME-actual.png and
// NAME-diff.png (changed dots red) in the test output directory to look at.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace harness {

// The pinned picture's path: tests/data/screens/NAME.png in the source tree.
std::string pinnedPath(const std::string& name);

// Compares the PNG at actualPath with the pinned NAME.png; in record mode
// replaces the pinned one instead (and passes).
// Dots of text row skippedRow (1-25; 0 for none) do not count: a row that
// names a directory of the machine the test runs on.
::testing::AssertionResult matchesPinned(const std::string& actualPath, const std::string& name, int skippedRow = 0);

}  // namespace harness

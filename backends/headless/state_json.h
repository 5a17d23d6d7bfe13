// The state snapshot of headless scripts.
#pragma once

#include <string>

// Every global under its own name, as one JSON object (numbers as %.9g,
// texts in UTF-8, non-finite numbers as strings), and the current directory.
std::string globalsJson();

// Text as a JSON string literal, for the trace, the state snapshot and the
// command line's JSON.
#pragma once

#include <string>

// A UTF-8 string as a JSON string literal: quotes, backslashes and control
// characters escaped.
std::string jsonString(const std::string& utf8Text);

// Inside the services: the trace of the program's calls of the screen, note
// and pointer services: one line per call, "name arg arg ...", numbers as
// %.9g, texts as JSON strings in UTF-8. Off unless a file or a capture list
// is attached (backend_support.h).
#pragma once

#include <initializer_list>
#include <string>

extern bool traceEnabled;

void traceCall(const char* name, std::initializer_list<double> numbers);
void traceCallText(const char* name, const std::string& cp932);

// The trace of the program's calls of the screen, note and pointer services:
// one line per call, "name arg arg ...", numbers as %.9g, texts as JSON
// strings in UTF-8. Off unless a file or a capture list is attached.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

extern bool traceEnabled;

// Lines go to the file, to the list, or both; null detaches either.
void setTraceFile(std::FILE* file);
void setTraceCapture(std::vector<std::string>* lines);

void traceCall(const char* name, std::initializer_list<double> numbers);
void traceCallText(const char* name, const std::string& cp932);

// %.9g of a number.
std::string traceNumber(double v);

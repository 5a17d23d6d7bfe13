// Writes a picture of 0x00RRGGBB pixels, rows from the top, as an RGB PNG.
#pragma once

#include <cstdint>
#include <string>

bool writePng(const std::string& path, const uint32_t* rgb, int width, int height);

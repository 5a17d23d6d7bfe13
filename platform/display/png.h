// A picture of 0x00RRGGBB pixels, rows from the top, as an RGB PNG.
#pragma once

#include <cstdint>
#include <string>

// The PNG file's bytes; empty when it cannot be encoded.
std::string pngBytes(const uint32_t* rgb, int width, int height);

// Writes the PNG file to `path` directly (screenshots, test snapshots).
bool writePng(const std::string& path, const uint32_t* rgb, int width, int height);

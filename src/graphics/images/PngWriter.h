#pragma once

#include <cstdint>

// Writes RGBA pixels (rows top to bottom, width x 4 bytes apart) as an 8-bit RGBA PNG file of the
// save area, creating its folders. True when the file was written; a failing stage logs its line
// on the debug console and leaves no file behind.
bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height);

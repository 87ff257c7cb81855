#pragma once

#include <cstdint>

namespace platform {

// Writes RGBA rows, top first, as a PNG file; false when the file cannot be written.
bool FrameDump_WritePng(const char* path, uint32_t width, uint32_t height, const uint8_t* rgba);

// The file the present numbered `present` (from 1) dumps its back buffer to, from
// RUNNER_DUMP_FRAME=<n>:<file.png>; null for every other present or without the variable.
const char* FrameDump_PathForPresent(uint64_t present);

}  // namespace platform

#pragma once

#include <cstdint>

// The built-in image table compiled into the runner (generated at build time): u32 count N, N
// entries {u32 size, u32 offset from the table start}, then the images.
extern const uint8_t g_EmbeddedImageTable[];
extern const uint32_t g_EmbeddedImageTableSize;

#pragma once

#include <cstdint>

// The checksum of a saved game state, compared between a frame and its re-simulation: a
// Fletcher-32 variant over little-endian signed 16-bit words in blocks of 360 words (small enough
// that the sums never overflow between folds), with an odd trailing byte added unsigned. Saved
// checksums are compared with fresh ones, so every step of it is fixed. An empty state gives
// 0xFFFFFFFF.
uint32_t Rollback_FrameChecksum(const uint8_t* data, int64_t length);

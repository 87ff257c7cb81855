#pragma once

#include <cstdint>
#include <vector>

namespace datafile {

// RGBA pixels (rows top to bottom) as an 8-bit RGBA PNG held in memory, with fixed settings and no
// time chunk, so the same pixels always give the same bytes.
std::vector<uint8_t> EncodePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgba);

}  // namespace datafile

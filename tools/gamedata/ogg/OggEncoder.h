#pragma once

#include <cstdint>
#include <vector>

namespace gamedata {

// An Ogg Vorbis stream of 16-bit mono samples at the rate. The stream's serial number is fixed and
// the encoder is given nothing else that varies, so the same samples give the same bytes.
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int32_t rate);

}  // namespace gamedata

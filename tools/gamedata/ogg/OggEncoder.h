#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace gamedata {

// How a stream is encoded. The serial number is fixed and the encoder is given nothing else that
// varies, so the same samples give the same bytes.
struct OggSettings {
    int32_t channels = 1;
    int32_t rate = 44100;
    float quality = 0.2f;
    int32_t serial = 0x534e4430;
    int32_t block = 4096;  // frames handed to the encoder at a time
};

// Fills channel c's frames [at, at + count) into buffer[c][0 .. count).
using OggFill = std::function<void(float** buffer, int64_t at, int64_t count)>;

// An Ogg Vorbis stream of `frames` frames. Throws when the encoder takes no such sound.
std::vector<uint8_t> EncodeOgg(const OggSettings& settings, int64_t frames, const OggFill& fill);

// A stream of 16-bit mono samples at the rate, at the game's music settings.
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int32_t rate);

}  // namespace gamedata

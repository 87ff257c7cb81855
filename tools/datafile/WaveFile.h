#pragma once

#include <cstdint>
#include <vector>

namespace datafile {

// A RIFF WAVE file of 16-bit PCM samples (interleaved when channels is 2), as sound entries of
// "AUDO" hold them.
std::vector<uint8_t> WaveFile16(const std::vector<int16_t>& samples, int32_t channels, int32_t sampleRate);
// frames of a sine tone of the frequency at the amplitude (of full scale), mono.
std::vector<int16_t> SineTone(int32_t frames, double frequency, double amplitude, int32_t sampleRate);

}  // namespace datafile

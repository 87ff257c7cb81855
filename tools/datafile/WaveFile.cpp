/*
 * Builds 16-bit PCM WAV files in memory from samples already interleaved by channel, and generates
 * sine tones whose samples can be passed in as mono.
 */
#include "datafile/WaveFile.h"

#include <cmath>
#include <numbers>

namespace datafile {

namespace {

void Put16(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
    Put16(bytes, value & 0xffff);
    Put16(bytes, value >> 16);
}

// The array reference takes only four-character literals, and the terminating NUL is left out.
void PutTag(std::vector<uint8_t>& bytes, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<uint8_t> WaveFile16(const std::vector<int16_t>& samples, int32_t channels, int32_t sampleRate) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    const uint32_t blockAlign = uint32_t(channels) * 2;
    std::vector<uint8_t> bytes;
    PutTag(bytes, "RIFF");
    // Counts what follows this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data header,
    // then the samples.
    Put32(bytes, 36 + dataBytes);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    Put32(bytes, 16);
    Put16(bytes, 1);  // PCM
    Put16(bytes, uint32_t(channels));
    Put32(bytes, uint32_t(sampleRate));
    // Bytes per second: 44100 Hz stereo gives 44100 * 4 = 176400.
    Put32(bytes, uint32_t(sampleRate) * blockAlign);
    Put16(bytes, blockAlign);
    Put16(bytes, 16);
    PutTag(bytes, "data");
    Put32(bytes, dataBytes);
    for (const int16_t sample : samples) Put16(bytes, uint16_t(sample));
    return bytes;
}

// Amplitude 1 peaks at 32767 and must not be exceeded, or samples leave the int16_t range. A
// negative frame count gives an empty tone.
std::vector<int16_t> SineTone(int32_t frames, double frequency, double amplitude, int32_t sampleRate) {
    std::vector<int16_t> samples(size_t(frames > 0 ? frames : 0));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / double(sampleRate);
        samples[i] = int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * frequency * t)));
    }
    return samples;
}

}  // namespace datafile

// Encodes a sine tone as an Ogg Vorbis file for the tests:
//   write_ogg_tone <output> <channels> <rate> <frames> <frequency>
// Channel c carries the tone at amplitude 0.5 / (c + 1), so channels can be told apart.
#include "gamedata/ogg/OggEncoder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <output> <channels> <rate> <frames> <frequency>\n", argv[0]);
        return 2;
    }
    gamedata::OggSettings settings;
    settings.channels = std::atoi(argv[2]);
    settings.rate = std::atoi(argv[3]);
    settings.quality = 0.5f;
    settings.serial = 1;
    settings.block = 1024;
    const long frames = std::atol(argv[4]);
    const double frequency = std::atof(argv[5]);
    if (settings.channels < 1 || settings.rate < 1 || frames < 1) return 1;
    std::vector<uint8_t> bytes;
    try {
        bytes = gamedata::EncodeOgg(settings, frames, [&](float** buffer, int64_t at, int64_t count) {
            for (int64_t i = 0; i < count; ++i) {
                const double sample = std::sin(2.0 * M_PI * frequency * double(at + i) / double(settings.rate));
                for (int c = 0; c < settings.channels; ++c) buffer[c][i] = float(0.5 * sample / (c + 1));
            }
        });
    } catch (const std::exception&) {
        return 1;
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) return 1;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}

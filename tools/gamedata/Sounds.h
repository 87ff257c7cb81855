#pragma once

#include "datafile/GameChunks.h"
#include "gamedata/GameSource.h"

#include <vector>

namespace gamedata {

// The sounds (a dense table: a hole holds 100 ms of silence) and their WAV data, one entry each.
struct SoundAssets {
    std::vector<datafile::SoundDef> sounds;
    std::vector<std::vector<uint8_t>> entries;
};
SoundAssets BuildSounds(const GameSource& game);

// A RIFF/WAVE image of 16-bit mono samples at the tool's rate.
std::vector<uint8_t> MakeWav(const SoundSource& sound);

}  // namespace gamedata

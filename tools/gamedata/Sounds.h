#pragma once

#include "datafile/GameChunks.h"
#include "gamedata/GameSource.h"

#include <vector>

namespace gamedata {

// The sounds (a dense table: a hole holds 100 ms of silence) and their data, one entry each.
struct SoundAssets {
    std::vector<datafile::SoundDef> sounds;
    std::vector<std::vector<uint8_t>> entries;
};
SoundAssets BuildSounds(const GameSource& game);

// The samples of a sound at the synthesiser's rate, full scale 1.0; a fault in its text is a
// SourceError. Effects and stand-ins are stored as 16-bit mono WAV data, music as Ogg Vorbis.
std::vector<float> RenderSound(const SoundSource& sound);

// Encodes 16-bit mono samples at a rate as an Ogg Vorbis stream. The encoder's library and the
// runner's decoder define the same names, so no program holds both: the data tool's program
// installs its encoder here, and a program without one (the tests that compile a game in their own
// process) stores the music as WAV data instead.
using OggEncoder = std::vector<uint8_t> (*)(const std::vector<int16_t>& samples, int32_t rate);
void InstallOggEncoder(OggEncoder encoder);

}  // namespace gamedata

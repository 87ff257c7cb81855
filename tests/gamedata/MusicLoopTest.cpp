// The game's music and ambient loops: long enough, and without a click where they start again,
// both as the synthesiser plays them and as the data file stores them (Ogg Vorbis).
#include "gamedata/AudioEntries.h"
#include "gamedata/GameSource.h"
#include "gamedata/Sounds.h"
#include "gamedata/Synth.h"

#include "audio/ogg/OggMemoryReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using gamedata::synth::kSampleRate;

// How a loop moves where it starts again: the step from its last sample to its first (level) and
// the change of step across that seam (slope), against the largest of each among the 64 samples
// either side of it.
struct Seam {
    double level = 0, slope = 0, nearLevel = 0, nearSlope = 0;
};
Seam SeamOf(const std::vector<float>& x) {
    const long n = long(x.size());
    auto at = [&](long i) { return double(x[size_t((i % n + n) % n)]); };
    auto step = [&](long i) { return std::abs(at(i) - at(i - 1)); };
    auto bend = [&](long i) { return std::abs(at(i) - 2 * at(i - 1) + at(i - 2)); };
    Seam seam{step(0), std::max(bend(0), bend(1)), 0, 0};
    for (long i = -64; i < 64; ++i) {
        if (i != 0) seam.nearLevel = std::max(seam.nearLevel, step(i));
        if (i != 0 && i != 1) seam.nearSlope = std::max(seam.nearSlope, bend(i));
    }
    return seam;
}

// An Ogg Vorbis stream decoded by the runner's decoder, full scale 1.0; empty when it is no stream.
std::vector<float> DecodeOgg(const std::vector<uint8_t>& bytes) {
    OggMemoryReader reader{bytes.data(), bytes.size(), 0};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, OggMemoryReader::kCallbacks) != 0) return {};
    std::vector<float> samples;
    if (ov_info(&file, -1)->channels == 1) {
        int16_t block[2048];
        int section = 0;
        for (long got; (got = ov_read(&file, reinterpret_cast<char*>(block), sizeof block, &section)) > 0;) {
            for (long i = 0; i < got / 2; ++i) samples.push_back(float(block[i]) / 32767);
        }
    }
    ov_clear(&file);
    return samples;
}

TEST(MusicLoops, EveryLoopLastsHalfAMinuteAndStartsAgainWithoutAClick) {
    gamedata::GameSource game;
    game.directory = GAME_SOURCES;
    gamedata::LoadSounds(game);
    std::ifstream in(GAME_DATA, std::ios::binary);
    const std::vector<std::vector<uint8_t>> stored = AudioEntries({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    // Vorbis blurs the stream's two ends a little (about -34 dB of full scale at most): a click
    // of the kind a loop cut in the wrong place makes is several times that.
    constexpr double kCodecBlur = 0.02;
    int loops = 0;
    for (const gamedata::SoundSource& sound : game.sounds) {
        if (sound.recipe != gamedata::SoundRecipe::MUSIC) continue;
        SCOPED_TRACE(sound.file);
        ++loops;
        const std::vector<float> played = gamedata::RenderSound(sound);
        EXPECT_GE(double(played.size()) / kSampleRate, 30.0);
        const Seam seam = SeamOf(played);
        EXPECT_LE(seam.level, seam.nearLevel);
        EXPECT_LE(seam.slope, seam.nearSlope);

        ASSERT_LT(size_t(sound.index), stored.size());
        const std::vector<float> decoded = DecodeOgg(stored[size_t(sound.index)]);
        ASSERT_EQ(decoded.size(), played.size()) << "the stored loop is the played one, to the sample";
        const Seam storedSeam = SeamOf(decoded);
        EXPECT_LE(storedSeam.level, storedSeam.nearLevel + kCodecBlur);
        EXPECT_LE(storedSeam.slope, storedSeam.nearSlope + kCodecBlur);
    }
    EXPECT_EQ(loops, 10);
}

}  // namespace

#include "gamedata/Sounds.h"

#include "datafile/WaveFile.h"
#include "gamedata/Images.h"

#include <algorithm>
#include <cmath>

namespace gamedata {

namespace {

// Low enough to keep the data file small, high enough for the short effects the game plays.
constexpr int32_t kSampleRate = 22050;
// Tones start and stop over a few milliseconds so that they do not click.
constexpr int32_t kFadeSamples = kSampleRate / 200;
constexpr double kPeak = 0.5 * 32767;

}  // namespace

std::vector<uint8_t> MakeWav(const SoundSource& sound) {
    const int32_t samples = int32_t(int64_t(sound.length) * kSampleRate / 1000);
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    // The noise generator is seeded from the name, so every sound has its own noise.
    uint32_t state = ColourOfName(sound.name) | 1;
    const double pi = std::acos(-1.0);
    for (int32_t i = 0; i < samples; ++i) {
        double value = 0;
        if (sound.recipe == SoundRecipe::TONE) {
            const double fade = std::min({1.0, double(i) / kFadeSamples, double(samples - 1 - i) / kFadeSamples});
            value = kPeak * fade * std::sin(2 * pi * sound.frequency * i / kSampleRate);
        } else if (sound.recipe == SoundRecipe::NOISE) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            value = kPeak * (double(state & 0xffff) / 32768.0 - 1.0);
        }
        pcm[size_t(i)] = int16_t(std::lround(value));
    }
    return datafile::WaveFile16(pcm, 1, kSampleRate);
}

SoundAssets BuildSounds(const GameSource& game) {
    SoundAssets out;
    int32_t count = 0;
    for (const SoundSource& s : game.sounds) count = std::max(count, s.index + 1);
    for (int32_t i = 0; i < count; ++i) {
        const auto row = std::find_if(game.sounds.begin(), game.sounds.end(), [&](const auto& s) { return s.index == i; });
        SoundSource sound;
        if (row != game.sounds.end()) {
            sound = *row;
        } else {
            sound.name = "snd_placeholder_" + std::to_string(i);
        }
        datafile::SoundDef d;
        d.name = sound.name;
        d.fileName = sound.name + ".wav";
        d.volume = float(sound.volume) / 100.0f;
        d.audioIndex = int32_t(out.entries.size());
        out.sounds.push_back(d);
        out.entries.push_back(MakeWav(sound));
    }
    return out;
}

}  // namespace gamedata

/*
 * Renders a game's sounds to samples and packs each as a sound record plus its encoded data.
 * BuildSounds walks the indices from 0 to the highest in use, gets samples from RenderSound,
 * converts them to 16 bits and encodes them. The encoder pointer is shared by the whole process,
 * so InstallOggEncoder must run before BuildSounds for music to come out as Ogg.
 */
#include "gamedata/Sounds.h"

#include "datafile/WaveFile.h"
#include "gamedata/EffectRecipe.h"
#include "gamedata/Images.h"
#include "gamedata/Sequencer.h"
#include "gamedata/VoiceText.h"

#include <algorithm>
#include <cmath>

namespace gamedata {

namespace {

using synth::kSampleRate;

// Stand-in tones start and stop over a few milliseconds so that they do not click.
constexpr int32_t kFadeSamples = kSampleRate / 200;
constexpr double kPeak = 0.5;
// Storage kinds of a sound record: WAV data, and Ogg data decoded while it plays.
constexpr int32_t kKindWav = 0;
constexpr int32_t kKindOgg = 102;

OggEncoder s_oggEncoder = nullptr;

std::vector<float> StandIn(const SoundSource& sound) {
    // Length is in milliseconds: 100 gives 2205 samples. The 64-bit product matters for lengths
    // above about 97 seconds, which would overflow 32 bits.
    const int32_t samples = int32_t(int64_t(sound.length) * kSampleRate / 1000);
    std::vector<float> out(static_cast<size_t>(samples));
    // The noise generator is seeded from the name, so every sound has its own noise.
    uint32_t state = ColourOfName(sound.name) | 1;
    const double pi = std::acos(-1.0);
    for (int32_t i = 0; i < samples; ++i) {
        double value = 0;
        if (sound.recipe == SoundRecipe::TONE) {
            // The gain rises over the first 110 samples and falls over the last 110, so sample 55
            // of a long tone has gain 0.5 and both end samples are 0.
            const double fade = std::min({1.0, double(i) / kFadeSamples, double(samples - 1 - i) / kFadeSamples});
            value = kPeak * fade * std::sin(2 * pi * sound.frequency * i / kSampleRate);
        } else if (sound.recipe == SoundRecipe::NOISE) {
            // A xorshift step, which would stay at 0 forever from a zero state; the | 1 on the
            // seed prevents that.
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            value = kPeak * (double(state & 0xffff) / 32768.0 - 1.0);
        }
        out[size_t(i)] = float(value);
    }
    return out;
}

}  // namespace

std::vector<float> RenderSound(const SoundSource& sound) {
    switch (sound.recipe) {
    case SoundRecipe::EFFECT: return synth::RenderEffect(synth::ParseEffect(synth::ReadTextFile(sound.file, "sounds.json", sound.line), sound.file));
    case SoundRecipe::MUSIC: return synth::RenderSong(synth::ParseSong(synth::ReadTextFile(sound.file, "sounds.json", sound.line), sound.file));
    default: return StandIn(sound);
    }
}

void InstallOggEncoder(OggEncoder encoder) { s_oggEncoder = encoder; }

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
        // This one flag picks the kind, the file extension and the encoding below, which have to
        // agree.
        const bool ogg = sound.recipe == SoundRecipe::MUSIC && s_oggEncoder;
        datafile::SoundDef d;
        d.name = sound.name;
        d.kind = ogg ? kKindOgg : kKindWav;
        d.fileName = sound.name + (ogg ? ".ogg" : ".wav");
        d.volume = float(sound.volume) / 100.0f;
        // Taken before the entry is pushed, so it is the position that this sound's data is about
        // to get.
        d.audioIndex = int32_t(out.entries.size());
        out.sounds.push_back(d);
        const std::vector<int16_t> pcm = synth::ToPcm16(RenderSound(sound));
        out.entries.push_back(ogg ? s_oggEncoder(pcm, kSampleRate) : datafile::WaveFile16(pcm, 1, kSampleRate));
    }
    return out;
}

}  // namespace gamedata

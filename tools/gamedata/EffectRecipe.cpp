/*
 * Reads the text of a sound effect into voices and renders them to samples. The parser keeps the
 * last voice open, so settings lines act on the nearest "voice" line above them; the renderer adds
 * the voices into one buffer and scales only the finished sum to the peak.
 */
#include "gamedata/EffectRecipe.h"

#include "gamedata/SourceError.h"
#include "gamedata/VoiceText.h"

namespace gamedata::synth {

namespace {

// No effect of the game is longer; the cap keeps a slip in a recipe from claiming minutes of samples.
constexpr size_t kMaxEffectSamples = size_t(10) * kSampleRate;

}  // namespace

Effect ParseEffect(const std::string& text, const std::string& file) {
    Effect effect;
    for (const TextLine& line : ReadLines(text)) {
        const std::string& key = line.words[0];
        if (key == "peak" && line.words.size() == 2) {
            effect.peakDb = Number(line.words[1], -60, 0, file, line.number);
        } else if (key == "voice" && line.words.size() == 1) {
            effect.voices.emplace_back();
            // The seed is the voice's place in the recipe, counted from 1, so reordering voices
            // changes their seeds.
            effect.voices.back().seed = uint32_t(effect.voices.size());
        } else if (effect.voices.empty()) {
            throw SourceError(file, line.number, "a voice's settings follow a \"voice\" line");
        } else {
            ReadVoiceSettings(line, 0, effect.voices.back(), file);
            // Tested after each settings line, so the error names the line that made the voice too
            // long.
            if (VoiceSamples(effect.voices.back()) > kMaxEffectSamples) {
                throw SourceError(file, line.number, "an effect lasts 10 seconds at most");
            }
        }
    }
    if (effect.voices.empty()) throw SourceError(file, 1, "an effect has a voice at least");
    return effect;
}

std::vector<float> RenderEffect(const Effect& effect) {
    std::vector<float> samples;
    for (const Voice& voice : effect.voices) AddVoice(voice, samples);
    Normalise(samples, effect.peakDb);
    return samples;
}

}  // namespace gamedata::synth

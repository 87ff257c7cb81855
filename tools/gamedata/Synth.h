#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The data tool's synthesiser: one voice is an oscillator shaped by an envelope, a pitch glide,
// vibrato, an arpeggio and a filter. Effects are a few voices mixed; music is many (Sequencer.h).
// Every sound is a pure function of its parameters, so builds are the same from run to run.
namespace gamedata::synth {

// Low enough to keep the data file small, high enough for the bright edges of the pulse waves.
constexpr int32_t kSampleRate = 22050;

enum class Wave { SQUARE, TRIANGLE, SAW, SINE, NOISE };

// Attack to full level, decay to the sustain level, held there, then released to silence; the
// level is exactly 0 from the end of the release on. Times in seconds.
struct Envelope {
    double attack = 0.002, decay = 0, sustain = 1, hold = 0, release = 0.01;

    double Length() const { return attack + decay + hold + release; }
    double Level(double t) const;
};

struct Voice {
    Wave wave = Wave::SQUARE;
    double duty = 0.5;  // of a square: the part of the period spent high
    // Start and end frequency, Hz (a noise voice's clock); the glide is exponential over slideTime
    // seconds, or over the whole voice when that is 0.
    double frequency = 440, slideTo = 0, slideTime = 0;
    double vibratoDepth = 0, vibratoRate = 0;  // semitones, Hz
    double vibratoDelay = 0;                   // seconds before the vibrato sets in
    // Semitone steps stepped through every arpeggioStep seconds, round and round.
    std::vector<double> arpeggio;
    double arpeggioStep = 0.05;
    Envelope envelope;
    double volume = 1;
    double delay = 0;  // seconds after the sound starts
    // A resonant low-pass gliding (exponentially) from lowpass to lowpassTo over the voice; 0 is off.
    double lowpass = 0, lowpassTo = 0, resonance = 0;
    double highpass = 0;  // a gentle one-pole high-pass; 0 is off
    uint32_t seed = 1;    // of the noise
};

// Adds the voice, started at sample `at`, into the samples, which grow to hold it.
void AddVoice(const Voice& voice, std::vector<float>& samples, size_t at = 0);
// The voice's length in samples, its release included.
size_t VoiceSamples(const Voice& voice);

// The largest absolute sample.
float Peak(const std::vector<float>& samples);
// Scales the samples so that their peak is at `peakDb` decibels of full scale (nothing for silence).
void Normalise(std::vector<float>& samples, double peakDb);
// Full scale is 1.0; anything beyond it is clamped.
std::vector<int16_t> ToPcm16(const std::vector<float>& samples);

// Parses a wave's name ("square", "triangle", "saw", "sine", "noise").
bool ParseWave(const std::string& name, Wave& wave);

}  // namespace gamedata::synth

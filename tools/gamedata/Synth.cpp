/*
 * Computes the samples of single voices and offers the steps that finish a mix. AddVoice runs the
 * oscillator, filters and envelope sample by sample and adds the result into a shared buffer, so
 * calls for several voices build up a mix that may exceed full scale. Normalise can then set its
 * level, and ToPcm16 clamps and converts it last. Oscillator, noise and filter state lives inside
 * one AddVoice call, so voices do not affect each other.
 */
#include "gamedata/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gamedata::synth {

namespace {

constexpr double kPi = std::numbers::pi;

// Smooths the step of a wave that jumps by 2 at phase 0 (polynomial band-limited step): it keeps
// the pulse and saw waves from folding their upper harmonics back down as a metallic whine.
double Blep(double phase, double step) {
    // With step 0.02, phase 0.01 gives -0.25 and phase 0.99 gives 0.25. The two ranges do not
    // overlap as long as step is at most 0.5, and a step of 0 reaches neither division.
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1;
    }
    if (phase > 1 - step) {
        const double t = (phase - 1) / step;
        return t * t + t + t + 1;
    }
    return 0;
}

// A state-variable low-pass (trapezoidal form): stable at any cutoff and sweep speed.
struct LowPass {
    // The filter's memory between samples; both outputs must be computed from the old values
    // before either is updated.
    double ic1 = 0, ic2 = 0;
    double Run(double x, double cutoff, double resonance) {
        // The tangent grows without limit towards half the sample rate, so the cutoff stops at
        // 9922.5 Hz.
        const double g = std::tan(kPi * std::min(cutoff, 0.45 * kSampleRate) / kSampleRate);
        // Damping: 2 at resonance 0, down to 0.1 at resonance 1, where it is still positive.
        const double k = 2 - 1.9 * resonance;
        const double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return v2;
    }
};

// A chip's noise: a new random level each clock tick, so the clock rate colours it from hiss to rumble.
struct Noise {
    uint32_t state;
    // The multiplication spreads neighbouring seeds apart, and | 1 avoids the zero state that
    // xorshift cannot leave.
    explicit Noise(uint32_t seed) : state(seed * 2654435761u | 1) {}
    double Next() {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return double(state >> 8) / double(1u << 23) - 1;
    }
};

double Glide(double from, double to, double t, double time) {
    // A target of 0 means no glide. Otherwise equal times give equal ratios: 440 to 880 Hz is
    // about 622 Hz halfway, and the target holds once time is up.
    if (to <= 0 || time <= 0) return from;
    return from * std::pow(to / from, std::min(1.0, t / time));
}

}  // namespace

// Each stage subtracts its length from t before the next is tested, so a stage of length 0 is
// skipped without dividing by it. Decay and release fall along a square: halfway through the
// release the level is a quarter of sustain.
double Envelope::Level(double t) const {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    t -= attack;
    if (t < decay) {
        const double rest = 1 - t / decay;
        return sustain + (1 - sustain) * rest * rest;
    }
    t -= decay;
    if (t < hold) return sustain;
    t -= hold;
    if (t < release) {
        const double rest = 1 - t / release;
        return sustain * rest * rest;
    }
    return 0;
}

// Must match the start and count that AddVoice computes. The default envelope lasts 0.012 s, which
// is 264.6 samples, rounded up to 265 plus the closing one: 266.
size_t VoiceSamples(const Voice& voice) {
    return size_t(std::lround(voice.delay * kSampleRate)) + size_t(std::ceil(voice.envelope.Length() * kSampleRate)) + 1;
}

void AddVoice(const Voice& v, std::vector<float>& samples, size_t at) {
    const size_t start = at + size_t(std::lround(v.delay * kSampleRate));
    const size_t count = size_t(std::ceil(v.envelope.Length() * kSampleRate)) + 1;
    if (samples.size() < start + count) samples.resize(start + count, 0.0f);
    const double length = v.envelope.Length();
    const double slideTime = v.slideTime > 0 ? v.slideTime : length;
    Noise noise(v.seed);
    LowPass lowPass;
    double phase = 0, noiseLevel = noise.Next();
    double highIn = 0, highOut = 0;
    const double highPassKeep = v.highpass > 0 ? 1 / (1 + 2 * kPi * v.highpass / kSampleRate) : 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate;
        double semitones = 0;
        if (!v.arpeggio.empty() && v.arpeggioStep > 0) {
            // Steps {0, 4, 7} at 0.05 s give 7 at t = 0.12 and are back at 0 by t = 0.16.
            semitones += v.arpeggio[size_t(t / v.arpeggioStep) % v.arpeggio.size()];
        }
        // Measuring the sine from the delay makes it start at 0, so the pitch does not jump when
        // the vibrato sets in.
        if (v.vibratoDepth > 0 && t > v.vibratoDelay) semitones += v.vibratoDepth * std::sin(2 * kPi * v.vibratoRate * (t - v.vibratoDelay));
        const double frequency = Glide(v.frequency, v.slideTo, t, slideTime) * std::exp2(semitones / 12);
        // A noise clock may run past the sample rate (a new level every sample); a tone's edges may not.
        const double step = v.wave == Wave::NOISE ? frequency / kSampleRate : std::min(0.5, frequency / kSampleRate);
        double x = 0;
        switch (v.wave) {
        case Wave::SQUARE:
            // The wave rises at phase 0 and falls at duty, so the second correction is subtracted
            // and its phase shifted; the + 1 keeps the fmod argument from going negative for a
            // duty up to 1.
            x = (phase < v.duty ? 1 : -1) + Blep(phase, step) - Blep(std::fmod(phase + 1 - v.duty, 1.0), step);
            break;
        case Wave::TRIANGLE: x = 4 * std::abs(phase - 0.5) - 1; break;
        case Wave::SAW: x = 2 * phase - 1 - Blep(phase, step); break;
        case Wave::SINE: x = std::sin(2 * kPi * phase); break;
        case Wave::NOISE: x = noiseLevel; break;
        }
        phase += step;
        // A noise step can exceed 1 and then draws several levels, keeping the last; a clock of
        // 11025 Hz holds each level for two samples.
        for (; phase >= 1; phase -= 1) {
            if (v.wave == Wave::NOISE) noiseLevel = noise.Next();
        }
        if (v.lowpass > 0) x = lowPass.Run(x, Glide(v.lowpass, v.lowpassTo, t, length), v.resonance);
        if (v.highpass > 0) {
            highOut = highPassKeep * (highOut + x - highIn);
            highIn = x;
            x = highOut;
        }
        // The last sample is the envelope's end, where a sum of rounded times could leave a trace.
        const double level = i + 1 < count ? v.envelope.Level(t) : 0;
        samples[start + i] += float(x * level * v.volume);
    }
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (const float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

void Normalise(std::vector<float>& samples, double peakDb) {
    // Silence would otherwise divide by zero.
    const float peak = Peak(samples);
    if (peak <= 0) return;
    const float scale = float(std::pow(10.0, peakDb / 20) / peak);
    for (float& s : samples) s *= scale;
}

std::vector<int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> pcm(samples.size());
    // Clamping comes before the narrowing, which could not hold larger values: 2.0 becomes 32767
    // and -1.0 becomes -32767.
    for (size_t i = 0; i < samples.size(); ++i) pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767));
    return pcm;
}

// The match is exact, case included; on an unknown name wave keeps its old value.
bool ParseWave(const std::string& name, Wave& wave) {
    static constexpr std::pair<const char*, Wave> kWaves[] = {
        {"square", Wave::SQUARE}, {"triangle", Wave::TRIANGLE}, {"saw", Wave::SAW}, {"sine", Wave::SINE}, {"noise", Wave::NOISE}};
    for (const auto& [text, w] : kWaves) {
        if (name == text) {
            wave = w;
            return true;
        }
    }
    return false;
}

}  // namespace gamedata::synth

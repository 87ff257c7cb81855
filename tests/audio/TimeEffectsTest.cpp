/*
 * Runs the bitcrusher, delay, reverb and tremolo over buffers of known samples and compares the
 * output with values worked out in the tests at 48 kHz. An effect is made from an array of
 * parameter rows, of which row 0 is the bypass; Processed runs samples through it and Apply
 * changes one row in between. An effect keeps its state from one Processed call to the next, and
 * several tests depend on that. The last test stands apart and checks the floating-point mode of
 * the mixer's thread.
 */
#include "AudioTestSupport.h"
#include "EffectTestSupport.h"
#include "audio/mixer/MixerFloatMode.h"

#include <array>
#include <cmath>
#include <numbers>
#include <thread>

namespace {

using TimeEffects = AudioTest;

// Rows left out of a braced list become 0. The pointer passed on carries no length, so the array
// must cover all rows of the type.
std::shared_ptr<AudioEffect> Create(uint32_t type, std::array<float, 5> parameters) {
    return AudioEffect_Create(type, parameters.data());
}

std::vector<float> Sine(size_t frames, double amplitude, double frequency) {
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(i) / 48000.0));
    return out;
}

// The quantiser: positive values on the levels k / (L - 1), negative ones on -k / L.
float Quantised(float value, int32_t bits) {
    // With 3 bits there are 4 levels: 0.5 becomes round(1.5) / 3 = 2/3, while -0.5 becomes
    // round(-2) / 4 = -0.5. The two divisors let both 1 and -1 be reached exactly.
    const float levels = float(1 << (bits - 1));
    const float step = value > 0.0f ? levels - 1.0f : levels;
    return std::round(step * value) / step;
}

TEST_F(TimeEffects, BitcrusherHoldsEveryFactorFramesOnItsLevels) {
    auto crusher = Create(AUDIO_EFFECT_BITCRUSHER, {0, 1, 4, 3, 1});
    const std::vector<float> sine = Sine(4800, 0.9, 440.0);
    const std::vector<float> out = Processed(*crusher, sine);
    for (size_t i = 0; i < out.size(); ++i) {
        // With a factor of 4, frames 4 to 7 all repeat the quantised frame 4.
        ASSERT_EQ(out[i], Quantised(sine[i - i % 4], 3)) << "frame " << i;
        // A second check that does not use Quantised: scaled by 3 or 4, the output must be a whole
        // number.
        const float steps = out[i] > 0.0f ? out[i] * 3.0f : out[i] * 4.0f;
        ASSERT_NEAR(steps, std::round(steps), 1e-6) << "frame " << i;
    }
}

TEST_F(TimeEffects, BitcrusherAtSixteenBitsReproducesItsInputWithinOneStep) {
    auto crusher = Create(AUDIO_EFFECT_BITCRUSHER, {0, 1, 1, 16, 1});
    std::vector<float> input = Noise(4000);
    // Both ends of the range, and one value beyond it that must come out as 1.
    input[0] = 1.0f, input[1] = -1.0f, input[2] = 1.5f;
    const std::vector<float> out = Processed(*crusher, input);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], std::clamp(input[i], -1.0f, 1.0f), 1.0 / 32767.0) << "frame " << i;
}

TEST_F(TimeEffects, DelayEchoesAfterItsTimeWithFeedback) {
    auto delay = Create(AUDIO_EFFECT_DELAY, {0, 1.0f / 64.0f, 0.5f, 1});
    const std::vector<float> out = Processed(*delay, Impulse(3000));
    for (size_t i = 0; i < out.size(); ++i) {
        // 1/64 s is 750 frames, and the echo comes one frame after that. Each further pass adds
        // 751 frames and halves the level; the fourth echo, at 3004, falls past the end. The time
        // and feedback are exact in binary, so the comparison can be exact too.
        const float expected = i == 751 ? 1.0f : i == 1502 ? 0.5f : i == 2253 ? 0.25f : 0.0f;
        ASSERT_EQ(out[i], expected) << "frame " << i;
    }
}

TEST_F(TimeEffects, DelayOfZeroTimeDelaysOneFrameAndItsMixGlidesIn) {
    auto delay = Create(AUDIO_EFFECT_DELAY, {0, 0, 0, 0});
    std::vector<float> input(2000);
    // On a ramp rising by 1 per frame, a delay of one frame shows up as the input minus 1.
    for (size_t i = 0; i < input.size(); ++i) input[i] = float(i + 1);
    EXPECT_EQ(Processed(*delay, std::vector<float>(input.begin(), input.begin() + 1000)),
              std::vector<float>(input.begin(), input.begin() + 1000))
        << "mix 0 passes the input";
    Apply(*delay, 3, 1.0f);
    const std::vector<float> out = Processed(*delay, std::vector<float>(input.begin() + 1000, input.end()));
    for (size_t k = 0; k < out.size(); ++k) {
        // The mix moves linearly to 1 over 720 frames (15 ms). The first output is 1001 - 1/720,
        // and from k = 719 on it is the previous input alone. The effect must be the one used
        // above, since that first frame needs input 1000 from its delay line.
        const double m = std::min(double(k + 1), 720.0) / 720.0;
        const double x = input[1000 + k];
        ASSERT_NEAR(out[k], (1.0 - m) * x + m * (x - 1.0), 1e-3) << "frame " << k;
    }
}

TEST_F(TimeEffects, DelayMadeForStereoPassesFurtherChannelsThrough) {
    auto delay = Create(AUDIO_EFFECT_DELAY, {0, 0, 0.5f, 1});
    const std::vector<float> input = Noise(6 * 2000);
    const std::vector<float> out = Processed(*delay, input, 6);
    // Starts at frame 1, the first with an earlier frame to repeat.
    for (size_t frame = 1; frame < 2000; ++frame) {
        for (size_t c = 0; c < 6; ++c) {
            const float sample = out[frame * 6 + c];
            if (c < 2) {
                ASSERT_NE(sample, input[frame * 6 + c]) << "delayed: frame " << frame << " channel " << c;
            } else {
                ASSERT_EQ(sample, input[frame * 6 + c]) << "passed: frame " << frame << " channel " << c;
            }
        }
    }
}

TEST_F(TimeEffects, ReverbTailStartsAtEachChannelsShortestComb) {
    auto reverb = Create(AUDIO_EFFECT_REVERB1, {0, 0.7f, 0.1f, 1});
    std::vector<float> input(2 * 1200, 0.0f);
    input[0] = input[1] = 1.0f;
    const std::vector<float> out = Processed(*reverb, input, 2);
    // The impulse enters both channels at frame 0. With the mix at 1 no dry signal is heard, so
    // each channel must be silent up to its own first frame, 1116 or 1139.
    for (const auto& [channel, first] : {std::pair<size_t, size_t>{0, 1116}, {1, 1139}}) {
        for (size_t frame = 0; frame < first; ++frame) ASSERT_EQ(out[frame * 2 + channel], 0.0f) << frame;
        EXPECT_FLOAT_EQ(out[first * 2 + channel], 0.015f) << "channel " << channel;
    }
}

TEST_F(TimeEffects, BypassedTimeEffectsPassTheirInputAndKeepRunning) {
    struct Case {
        const char* name;
        uint32_t type;
        std::array<float, 5> parameters;
    };
    const Case cases[] = {
        {"reverb", AUDIO_EFFECT_REVERB1, {0, 0.7f, 0.1f, 1}},
        {"delay", AUDIO_EFFECT_DELAY, {0, 0.01f, 0.5f, 1}},
        {"tremolo", AUDIO_EFFECT_TREMOLO, {0, 5, 1, 0.25f, 2}},
        {"bitcrusher", AUDIO_EFFECT_BITCRUSHER, {0, 1, 1, 4, 1}},
    };
    for (const Case& c : cases) {
        auto bypassed = Create(c.type, c.parameters);
        auto running = Create(c.type, c.parameters);
        // 800 frames are fewer than the reverb's shortest comb, so the burst's whole tail comes
        // out in the second pass. An effect that stopped while bypassed would lack it and differ
        // from the running one.
        const std::vector<float> burst = Noise(2 * 800);
        Apply(*bypassed, 0, 1.0f);
        EXPECT_EQ(Processed(*bypassed, burst, 2), burst) << c.name;
        Processed(*running, burst, 2);
        Apply(*bypassed, 0, 0.0f);
        const std::vector<float> after = Noise(2 * 3000, 99);
        EXPECT_EQ(Processed(*bypassed, after, 2), Processed(*running, after, 2)) << c.name << ": kept its state";
    }
}

// The oscillator as the tremolo's formulas give it: the phase advanced in single precision and the
// table entries on either side interpolated.
struct ReferenceLFO {
    float phase = 0.0f;
    float increment;
    float (*shape)(float);

    double Next() {
        // Phase stays in [0, 1), so i is at most 511 and its right-hand neighbour wraps to entry
        // 0. The value is taken before the phase advances, so the first call gives the table's
        // start.
        const float p = phase * 512.0f;
        const int32_t i = int32_t(p);
        const double a = shape(float(i % 512) / 512.0f), b = shape(float((i + 1) % 512) / 512.0f);
        const double value = a + (b - a) * double(p - float(i));
        phase += increment;
        if (phase >= 1.0f) phase -= 1.0f;
        return value;
    }
};

// The quarter-turn shift starts the wave at 0 and puts its peak of 1 at x = 0.5.
float SineShape(float x) { return (std::sin(x * 6.2831855f - 1.5707964f) + 1.0f) * 0.5f; }
float SquareShape(float x) { return x < 0.5f ? 0.0f : 1.0f; }

TEST_F(TimeEffects, TremoloFollowsItsWaveTable) {
    struct Case {
        const char* name;
        float shape;
        float (*function)(float);
    };
    for (const Case& c : {Case{"square", 3, SquareShape}, Case{"sine", 2, SineShape}}) {
        auto tremolo = Create(AUDIO_EFFECT_TREMOLO, {0, 10, 1, 0, c.shape});
        // With an input of ones and full intensity the output is the oscillator's value itself.
        // 14400 frames are three periods at 10 Hz, so the phase wraps within the run.
        const std::vector<float> out = Processed(*tremolo, std::vector<float>(14400, 1.0f));
        ReferenceLFO lfo{0.0f, 10.0f / 48000.0f, c.function};
        for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], lfo.Next(), 1e-6) << c.name << " frame " << i;
    }
    // Square: silent for the first half of each 4800-frame period, bar the frames at the edges (the
    // last table step before each edge, 4800 / 512 frames, interpolates between 0 and 1).
    auto square = Create(AUDIO_EFFECT_TREMOLO, {0, 10, 1, 0, 3});
    const std::vector<float> out = Processed(*square, std::vector<float>(14400, 1.0f));
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t at = i % 4800;
        // The interpolated steps cover frames 2390.6 to 2400 and 4790.6 to 4800. The skipped
        // ranges reach about three frames further on both sides, to allow for rounding in the
        // summed phase.
        if (at < 3 || (at > 2387 && at < 2403) || at > 4787) continue;
        ASSERT_EQ(out[i], at < 2400 ? 0.0f : 1.0f) << "frame " << i;
    }
}

TEST_F(TimeEffects, TremoloIntensityOffsetAndRate) {
    auto still = Create(AUDIO_EFFECT_TREMOLO, {0, 10, 0, 0, 2});
    const std::vector<float> noise = Noise(2 * 3000);
    EXPECT_EQ(Processed(*still, noise, 2), noise) << "intensity 0 passes";

    auto offset = Create(AUDIO_EFFECT_TREMOLO, {0, 10, 1, 0.5f, 2});
    const std::vector<float> out = Processed(*offset, std::vector<float>(2 * 4800, 1.0f), 2);
    // Half a period on, this sine is 1 minus itself, whichever channel leads.
    for (size_t frame = 0; frame < 4800; ++frame)
        ASSERT_NEAR(out[frame * 2 + 1], 1.0f - out[frame * 2], 1e-3) << "half a period apart at frame " << frame;

    auto held = Create(AUDIO_EFFECT_TREMOLO, {0, 10, 1, 0, 1});
    Processed(*held, std::vector<float>(1000, 1.0f));
    Apply(*held, 1, 0.0f);
    const std::vector<float> flat = Processed(*held, std::vector<float>(1000, 1.0f));
    // The first frame used phase 0, so after 1000 frames the phase is 1000 increments, about
    // 0.208.
    EXPECT_NEAR(flat[0], 1000.0f * 10.0f / 48000.0f, 1e-4) << "a ramp at the phase reached";
    EXPECT_EQ(flat, std::vector<float>(1000, flat[0])) << "rate 0 holds the phase";
}

// Every row of every type posted as NaN, and every type made from NaN values: the DSPs count a NaN
// as the row's minimum (bypass as set), so the output stays finite.
TEST_F(TimeEffects, NaNParametersLeaveEveryEffectFinite) {
    for (uint32_t type = 0; type < AUDIO_EFFECT_EQ; ++type) {
        const EffectParameterTable table = AudioEffect_GetParameterTable(type);
        // Row 0, the bypass, keeps its default value here.
        for (uint32_t row = 1; row < table.count; ++row) {
            std::array<float, 5> parameters = {};
            for (uint32_t r = 0; r < table.count; ++r) parameters[r] = table.rows[r].defaultValue;
            auto posted = Create(type, parameters);
            parameters[row] = NAN;
            auto made = Create(type, parameters);
            // posted was made from the defaults and gets the NaN while it exists; made had it from
            // the start. Both routes have to guard against it.
            Apply(*posted, row, NAN);
            for (AudioEffect* effect : {posted.get(), made.get()}) {
                const std::vector<float> out = Processed(*effect, Noise(2 * 2000), 2);
                for (const float sample : out) ASSERT_TRUE(std::isfinite(sample)) << "type " << type << " row " << row;
            }
        }
    }
}

}  // namespace

namespace {

// A product below the normal float range on a thread in the mixer's float mode is zero, and the
// mode stays with that thread.
TEST(MixerFloatMode, FlushesATailOfDenormalsToZeroOnTheMixerThreadOnly) {
    auto smallest = [](bool mixerMode) {
        float result = -1.0f;
        std::thread thread([&] {
            if (mixerMode) Mixer_SetThreadFloatMode();
            // 1e-37 is still a normal float, but the product, 1e-40, is not. volatile keeps the
            // multiplication at run time, where the thread's mode applies.
            volatile float tiny = 1e-37f;
            result = tiny * 0.001f;
        });
        // The join must come before result is read, as the thread writes it by reference.
        thread.join();
        return result;
    };
    EXPECT_EQ(smallest(true), 0.0f);
    EXPECT_GT(smallest(false), 0.0f) << "other threads keep denormals";
}

}  // namespace

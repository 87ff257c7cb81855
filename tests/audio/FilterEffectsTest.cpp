/*
 * Checks the biquad filters and the eight-band equaliser against filter formulas worked out here
 * in double precision. A table pairs each filter type with its parameters and formula; the
 * formula's coefficients feed either a sample-by-sample recurrence or a magnitude response, and
 * the effect's output is compared with that. The equaliser tests go through the script structs
 * instead, checking defaults, member writes, garbage collection marks and the band order. Posted
 * parameters take effect only when the effect drains them, so tests drain or run a block before
 * looking.
 */
#include "AudioTestSupport.h"
#include "EffectTestSupport.h"

#include "audio/buses/AudioEffectStruct.h"
#include "audio/effects/BiquadEffect.h"
#include "audio/effects/EQEffectStruct.h"
#include "runtime/gc/GCSlotTable.h"
#include "runtime/objects/JSProperties.h"

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>

namespace {

using FilterEffects = AudioTest;

// The formulas assume this rate, so the tests that switch the device to 32000 Hz don't compare
// with them.
constexpr double kRate = 48000.0;

// Normalised biquad coefficients, evaluated here in double precision from the filter formulas.
struct Biquad {
    // There is no a0, since Normalise divides it out and leaves it as 1.
    double b0, b1, b2, a1, a2;
};

Biquad Normalise(double a0, double b0, double b1, double b2, double a1, double a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// What the formulas share: the cosine of the angular frequency, the bandwidth term alpha, the
// square root a of the gain, and s, which only the shelves use.
struct Terms {
    double cosine, alpha, a, s;
};

Terms TermsAt(double frequency, double q, double gain) {
    const double w = 2.0 * std::numbers::pi * frequency / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    // The formulas apply a once above and once below the fraction line, so together they give the
    // full gain: gain 4 makes a = 2, and the peak's centre comes out at 2 * 2 = 4.
    const double a = std::sqrt(gain);
    return {std::cos(w), alpha, a, 2.0 * std::sqrt(a) * alpha};
}

// The unnamed gain keeps the signature that FilterCase::formula needs. The three b terms add up to
// 0, so a constant signal is blocked.
Biquad HighPass(double f, double q, double) {
    const Terms t = TermsAt(f, q, 1.0);
    return Normalise(1 + t.alpha, (1 + t.cosine) / 2, -(1 + t.cosine), (1 + t.cosine) / 2, -2 * t.cosine, 1 - t.alpha);
}
// The b terms and the a terms, a0 included, both add up to 2 - 2 * cosine, so a constant signal
// passes at gain 1.
Biquad LowPass(double f, double q, double) {
    const Terms t = TermsAt(f, q, 1.0);
    return Normalise(1 + t.alpha, (1 - t.cosine) / 2, 1 - t.cosine, (1 - t.cosine) / 2, -2 * t.cosine, 1 - t.alpha);
}
// At gain 1, a is 1 and the upper and lower terms are equal, so the filter passes everything
// unchanged.
Biquad Peak(double f, double q, double gain) {
    const Terms t = TermsAt(f, q, gain);
    return Normalise(1 + t.alpha / t.a, 1 + t.alpha * t.a, -2 * t.cosine, 1 - t.alpha * t.a, -2 * t.cosine,
                     1 - t.alpha / t.a);
}
// Leaves a constant signal at gain 1 and brings half the sample rate to the full gain.
Biquad HighShelf(double f, double q, double gain) {
    const Terms t = TermsAt(f, q, gain);
    const double a = t.a, c = t.cosine;
    return Normalise((a + 1) - (a - 1) * c + t.s, a * ((a + 1) + (a - 1) * c + t.s), -2 * a * ((a - 1) + (a + 1) * c),
                     a * ((a + 1) + (a - 1) * c - t.s), 2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - t.s);
}
// The mirror of HighShelf: a constant signal gets the full gain, and half the sample rate stays at
// 1.
Biquad LowShelf(double f, double q, double gain) {
    const Terms t = TermsAt(f, q, gain);
    const double a = t.a, c = t.cosine;
    return Normalise((a + 1) + (a - 1) * c + t.s, a * ((a + 1) - (a - 1) * c + t.s), 2 * a * ((a - 1) - (a + 1) * c),
                     a * ((a + 1) - (a - 1) * c - t.s), -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - t.s);
}

struct FilterCase {
    const char* name;
    uint32_t type;
    std::array<float, 4> parameters;  // bypass, frequency, q, gain
    Biquad (*formula)(double, double, double);
};

// The shelves and the peak cover both a boost (4) and a cut (0.25). The last value of the two pass
// filters is ignored by their formulas.
const FilterCase kFilters[] = {
    {"HPF2", AUDIO_EFFECT_HPF2, {0, 1000, 1.5f, 0}, HighPass},
    {"LPF2", AUDIO_EFFECT_LPF2, {0, 1000, 1.5f, 0}, LowPass},
    {"PeakEQ", AUDIO_EFFECT_PEAK_EQ, {0, 1000, 1, 4}, Peak},
    {"HiShelf", AUDIO_EFFECT_HI_SHELF, {0, 5000, 1, 4}, HighShelf},
    {"LoShelf", AUDIO_EFFECT_LO_SHELF, {0, 200, 1, 0.25f}, LowShelf},
};

// Skips parameter 0, the bypass switch, which has no place in the formulas.
Biquad FormulaOf(const FilterCase& c) { return c.formula(c.parameters[1], c.parameters[2], c.parameters[3]); }

// The recurrence y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 over a mono signal, in double precision.
std::vector<double> Recurrence(const Biquad& f, const std::vector<float>& input) {
    std::vector<double> out;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (const float sample : input) {
        const double y = f.b0 * sample + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
        // The older values are shifted first; writing x1 or y1 earlier would lose the sample that
        // x2 or y2 needs.
        x2 = x1, x1 = sample, y2 = y1, y1 = y;
        out.push_back(y);
    }
    return out;
}

double MagnitudeAt(const Biquad& f, double frequency) {
    // z stands for a delay of one sample at this frequency, so the polynomials below are the
    // filter's response on the unit circle.
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * frequency / kRate);
    return std::abs((f.b0 + f.b1 * z + f.b2 * z * z) / (1.0 + f.a1 * z + f.a2 * z * z));
}

TEST_F(FilterEffects, ImpulseResponsesFollowTheRecurrenceOfTheirFormulas) {
    for (const FilterCase& c : kFilters) {
        std::shared_ptr<AudioEffect> filter = AudioEffect_Create(c.type, c.parameters.data());
        // A single 1 followed by zeros brings out each coefficient in turn and then the feedback
        // alone.
        const std::vector<float> impulse = Impulse(512);
        const std::vector<float> out = Processed(*filter, impulse);
        const std::vector<double> expected = Recurrence(FormulaOf(c), impulse);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], expected[i], 1e-5) << c.name << " frame " << i;
    }
}

TEST_F(FilterEffects, SteadyStateGainOfSinesIsTheResponseMagnitude) {
    for (const FilterCase& c : kFilters) {
        for (const double frequency : {100.0, 1000.0, 10000.0}) {
            // A new filter for every frequency, so that no memory of the previous sine is left in
            // the measurement.
            std::shared_ptr<AudioEffect> filter = AudioEffect_Create(c.type, c.parameters.data());
            std::vector<float> sine(48000);
            for (size_t i = 0; i < sine.size(); ++i)
                sine[i] = float(std::sin(2.0 * std::numbers::pi * frequency * double(i) / kRate));
            const std::vector<float> out = Processed(*filter, sine);
            // The second half second: whole periods of every frequency, long after the transient.
            double in = 0.0, filtered = 0.0;
            for (size_t i = sine.size() / 2; i < sine.size(); ++i) {
                in += double(sine[i]) * sine[i];
                filtered += double(out[i]) * out[i];
            }
            // These are sums of squares, so the factor is 10, where the amplitude ratio below
            // takes 20. A power ratio of 16 and an amplitude ratio of 4 are both 12.04 dB.
            const double measuredDb = 10.0 * std::log10(filtered / in);
            const double expectedDb = 20.0 * std::log10(MagnitudeAt(FormulaOf(c), frequency));
            EXPECT_NEAR(measuredDb, expectedDb, 0.05) << c.name << " at " << frequency << " Hz";
        }
    }
}

TEST_F(FilterEffects, BypassedFilterPassesItsInputWhileItsMemoryFollows) {
    for (const FilterCase& c : kFilters) {
        std::shared_ptr<AudioEffect> bypassed = AudioEffect_Create(c.type, c.parameters.data());
        std::shared_ptr<AudioEffect> running = AudioEffect_Create(c.type, c.parameters.data());
        const std::vector<float> noise = Noise(2000);
        // Parameter 0 is the bypass switch. Posting it changes nothing until the drain on the next
        // line.
        bypassed->SetParameter(0, 1.0f);
        bypassed->DrainParameters();
        EXPECT_EQ(Processed(*bypassed, noise), noise) << c.name;
        // The output is dropped; the call only brings this filter's memory to where the bypassed
        // one should be.
        Processed(*running, noise);
        bypassed->SetParameter(0, 0.0f);
        bypassed->DrainParameters();
        const std::vector<float> more = Noise(500, 777);
        // Exact equality works because both filters have seen the same 2000 samples. A memory
        // frozen during bypass would differ from the first samples on.
        EXPECT_EQ(Processed(*bypassed, more), Processed(*running, more)) << c.name << ": the memory followed the bypassed input";
    }
}

TEST_F(FilterEffects, PeakOfUnitGainPassesTheSignalUnchanged) {
    const std::array<float, 4> parameters = {0, 1234, 3, 1};
    std::shared_ptr<AudioEffect> peak = AudioEffect_Create(AUDIO_EFFECT_PEAK_EQ, parameters.data());
    const std::vector<float> noise = Noise(4000);
    // Compared without tolerance: at gain 1 the feed-forward and feedback terms have to cancel
    // exactly, not just nearly.
    EXPECT_EQ(Processed(*peak, noise), noise);
}

TEST_F(FilterEffects, FrequencyIsClampedAtConstructionAndWhenPosted) {
    const std::array<float, 4> low = {0, 5, 1, 1};
    auto filter = std::static_pointer_cast<BiquadEffect>(AudioEffect_Create(AUDIO_EFFECT_LPF2, low.data()));
    EXPECT_EQ(filter->frequency, 10.0f);
    // The device changes after the filter was made, which shows that the upper limit follows the
    // output rate at the time of the change: 20000 becomes 16000.
    UseDevice(AL_FORMAT_STEREO_FLOAT32, 32000);
    filter->SetParameter(1, 20000.0f);
    filter->DrainParameters();
    EXPECT_EQ(filter->frequency, 16000.0f);
}

// At half the rate the sine in alpha is almost 0, which puts the poles almost on the unit circle.
// Rounding errors then hardly fade, and an unstable filter would grow over a long run.
TEST_F(FilterEffects, LowPassAtHalfTheOutputRateStaysBoundedOverAMinuteOfNoise) {
    UseDevice(AL_FORMAT_STEREO_FLOAT32, 32000);
    for (const uint32_t type : {AUDIO_EFFECT_LPF2, AUDIO_EFFECT_PEAK_EQ, AUDIO_EFFECT_HI_SHELF, AUDIO_EFFECT_LO_SHELF}) {
        const std::array<float, 4> parameters = {0, 16000, 1, 2};
        std::shared_ptr<AudioEffect> filter = AudioEffect_Create(type, parameters.data());
        float largest = 0.0f;
        for (int32_t second = 0; second < 60; ++second) {
            // Each second has its own seed, while the filter keeps its memory across the blocks.
            // The bound of 100 is meant to catch growth, not to check a level.
            std::vector<float> block = Noise(32000, uint32_t(second + 1));
            filter->Process(block.data(), 1, block.size());
            for (const float sample : block) largest = std::max(largest, std::fabs(sample));
        }
        EXPECT_LT(largest, 100.0f) << "type " << type;
    }
}

// The equaliser's bands as scripts read them.
struct BandExpectation {
    const char* band;
    const char* member;
    double value;
};

// Goes through the script members, first to the band struct and then to its value, so it also
// checks the names that scripts use.
double BandMember(AudioEffectStruct* eq, const char* band, const char* member) {
    const RValue value = ReadMember(eq, band);
    return ReadMember(value.object, member).real;
}

// The struct and its band structs, all deleted at the end of the test.
class EqualiserEffects : public FilterEffects {
protected:
    EQEffectStruct* NewEqualiser(TVObjectBase* params = nullptr) {
        auto* eq = static_cast<EQEffectStruct*>(Keep(AudioEffectStruct_Create(AUDIO_EFFECT_EQ, params)));
        // The bands are objects of their own, so each is handed to the fixture as well as the
        // equaliser.
        for (AudioEffectStruct* band : eq->bands) Keep(band);
        return eq;
    }
};

TEST_F(EqualiserEffects, BandsWithoutParamsArePresetAndWithParamsFlat) {
    // Rounded to float and widened again, because the expected values are compared exactly with
    // gains held as floats.
    const double db12 = float(std::pow(10.0, 12.0 / 20.0));
    const double dbMinus24 = float(std::pow(10.0, -24.0 / 20.0));
    const double db18 = float(std::pow(10.0, 18.0 / 20.0));
    const BandExpectation preset[] = {
        {"locut", "cutoff", 10},  {"locut", "q", 1},          {"loshelf", "freq", 200}, {"loshelf", "gain", db12},
        {"eq1", "freq", 500},     {"eq1", "gain", dbMinus24}, {"eq2", "freq", 1000},    {"eq2", "gain", 1},
        {"eq3", "freq", 2000},    {"eq4", "freq", 3000},      {"eq4", "q", 1},          {"hishelf", "freq", 5000},
        {"hishelf", "gain", db18}, {"hicut", "cutoff", 20000}, {"hicut", "q", 1},
    };
    EQEffectStruct* eq = NewEqualiser();
    EXPECT_STREQ(eq->className, "EQEffect");
    for (const BandExpectation& e : preset) EXPECT_EQ(BandMember(eq, e.band, e.member), e.value) << e.band << "." << e.member;

    // A struct that names no band is enough to replace the preset gains with 1.
    TVObjectBase* params = NewStruct();
    params->AddReal("bypass", 1.0, PROPERTY_DATA_FLAGS);
    EQEffectStruct* flat = NewEqualiser(params);
    EXPECT_EQ(ReadMember(flat, "bypass").real, 1.0);
    for (const char* band : {"loshelf", "eq1", "eq2", "eq3", "eq4", "hishelf"})
        EXPECT_EQ(BandMember(flat, band, "gain"), 1.0) << band;

    UseDevice(AL_FORMAT_STEREO_FLOAT32, 32000);
    // The preset cutoff of 20000 Hz is above half of 32000.
    EXPECT_EQ(BandMember(NewEqualiser(), "hicut", "cutoff"), 16000.0) << "limited to half the output rate";
}

TEST_F(EqualiserEffects, AGivenBandTakesItsOwnStructAndTheTableDefaults) {
    TVObjectBase* params = NewStruct();
    TVObjectBase* band = NewStruct();
    band->AddReal("freq", 750.0, PROPERTY_DATA_FLAGS);
    params->AddObject("eq2", band, PROPERTY_DATA_FLAGS);
    params->AddReal("eq3", 5.0, PROPERTY_DATA_FLAGS);
    EQEffectStruct* eq = NewEqualiser(params);
    EXPECT_EQ(BandMember(eq, "eq2", "freq"), 750.0);
    // A band given without a gain gets the peak filter's table default, not the flat 1 of a band
    // that is left out.
    EXPECT_EQ(BandMember(eq, "eq2", "gain"), double(0.01f)) << "the peak table's default";
    EXPECT_EQ(BandMember(eq, "eq3", "freq"), 2000.0) << "a number is no band struct";
    EXPECT_EQ(BandMember(eq, "eq3", "gain"), 1.0);
}

TEST_F(EqualiserEffects, RunsItsEightBandsOneAfterAnother) {
    EQEffectStruct* eq = NewEqualiser();
    std::shared_ptr<AudioEffect> instance = eq->CreateEffect();
    std::vector<float> expected = Noise(3000);
    expected[0] = 1.0f;
    for (AudioEffectStruct* band : eq->bands) {
        // Builds each band on its own from the struct's current parameters and feeds it the output
        // of the one before, which is what the chain has to equal.
        std::shared_ptr<AudioEffect> alone = AudioEffect_Create(uint32_t(band->type), band->parameters.data());
        expected = Processed(*alone, expected, 2);
    }
    std::vector<float> input = Noise(3000);
    input[0] = 1.0f;
    // Processed takes its samples by value, so input is still untouched for the bypass check
    // below.
    EXPECT_EQ(Processed(*instance, input, 2), expected);

    instance->SetParameter(0, 1.0f);
    instance->DrainParameters();
    EXPECT_EQ(Processed(*instance, input, 2), input) << "bypassed";
}

TEST_F(EqualiserEffects, WritingABandMemberChangesTheRunningBandAtTheNextBlock) {
    EQEffectStruct* eq = NewEqualiser();
    AudioBus* bus = NewBus();
    bus->SetEffect(0, eq);
    ASSERT_EQ(eq->instances.size(), 1u);
    // Index 2 is eq1, after the low cut and the low shelf. The write below goes through the member
    // name and has to reach this same band.
    AudioEffectStruct* eq1 = eq->bands[2];
    ASSERT_EQ(eq1->instances.size(), 1u);
    auto* running = static_cast<BiquadEffect*>(eq1->instances[0].get());

    WriteMember(ReadMember(eq, "eq1").object, "freq", RealValue(700.0));
    // The write is only posted so far, so the running filter still has the preset 500 Hz.
    // RunEffects takes it over before it processes.
    EXPECT_EQ(running->frequency, 500.0f);
    bus->buffer.Resize(2, 64);
    bus->RunEffects(2, 64);
    EXPECT_EQ(running->frequency, 700.0f);

    // Created before the write, so that the expected error is caught here.
    SuppressedReports reports;
    WriteMember(eq, "locut", RealValue(1.0));
    EXPECT_TRUE(reports.Happened()) << "the band members are read-only";
    EXPECT_EQ(ReadMember(eq, "locut").object, eq->bands[0]);
}

TEST_F(EqualiserEffects, NaNWrittenToEveryBandRowLeavesTheOutputFinite) {
    EQEffectStruct* eq = NewEqualiser();
    std::shared_ptr<AudioEffect> instance = eq->CreateEffect();
    for (AudioEffectStruct* band : eq->bands) {
        const EffectParameterTable table = band->GetParameterInfo();
        // Starts at row 1 because row 0 is the bypass switch, which would take the filters out of
        // the test.
        for (uint32_t row = 1; row < table.count; ++row) WriteMember(band, table.rows[row].name, RealValue(NAN));
    }
    instance->DrainParameters();
    // 4000 samples on two channels, so 2000 frames in which a NaN would have time to spread
    // through the feedback.
    for (const float sample : Processed(*instance, Noise(2 * 2000), 2)) ASSERT_TRUE(std::isfinite(sample));
}

TEST_F(EqualiserEffects, MarkingTheStructMarksItsBands) {
    EQEffectStruct* eq = NewEqualiser();
    BeginCollection(0, 0, g_GCSlotTable.capacity);
    // The bitmap is sized for every slot before Mark writes to it.
    g_GC.bitmap.Resize(g_GCSlotTable.capacity, true);
    EXPECT_TRUE(eq->Mark(g_GC.bitmap.words, g_GCSlotTable.capacity));
    for (AudioEffectStruct* band : eq->bands)
        EXPECT_FALSE(band->Mark(g_GC.bitmap.words, g_GCSlotTable.capacity)) << "already marked";
}

TEST_F(EqualiserEffects, SkipsABandWhoseStructIsGone) {
    EQEffectStruct* eq = NewEqualiser();
    std::shared_ptr<AudioEffect> instance = eq->CreateEffect();
    // The low cut leaves the chain when its struct's instance list lets it go.
    eq->bands[0]->instances.clear();
    std::vector<float> expected = Noise(1000);
    // Starts at 1 to leave out the low cut; the other bands keep their order.
    for (uint32_t i = 1; i < EQ_BAND_COUNT; ++i) {
        AudioEffectStruct* band = eq->bands[i];
        expected = Processed(*AudioEffect_Create(uint32_t(band->type), band->parameters.data()), expected);
    }
    EXPECT_EQ(Processed(*instance, Noise(1000)), expected);
}

}  // namespace

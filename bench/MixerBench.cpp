#include "BenchSupport.h"

#include "audio/mixer/ALCDevice.h"
#include "audio/buses/AudioBus.h"
#include "audio/buses/AudioBusManager.h"
#include "audio/buses/AudioEffectStruct.h"
#include "audio/effects/EQEffectStruct.h"
#include "audio/mixer/Mixer.h"
#include "audio/mixer/MixerContext.h"
#include "audio/mixer/MixerFloatMode.h"
#include "runtime/gc/GarbageCollector.h"

#include <cmath>
#include <cstring>

namespace {

struct SourceFormat {
    const char* name;
    int32_t format;
};
constexpr SourceFormat kFormats[] = {
    {"mono16", AL_FORMAT_MONO16}, {"stereo16", AL_FORMAT_STEREO16}, {"stereoF32", AL_FORMAT_STEREO_FLOAT32}};
constexpr int32_t kRates[] = {22050, 44100, 48000};
constexpr int32_t kDeviceRate = 48000;

// A context on a device of the output format, the bus graph with the effects of those types in the
// main bus's slots, and sources playing noise: looping, or once for a short burst.
class MixerSetup {
public:
    MixerSetup(int32_t outputFormat, int32_t sourceFormat, int32_t rate, int32_t sources,
               const std::vector<uint32_t>& effects, bool looping = true) {
        // This thread mixes as the mixer's own thread does.
        Mixer_SetThreadFloatMode();
        device_.format = outputFormat;
        device_.frequency = kDeviceRate;
        Mixer_BuildPanningTable(&device_);
        context_ = alcCreateContext(&device_);
        alcMakeContextCurrent(context_);
        AudioBusManager_Create();
        for (size_t slot = 0; slot < effects.size(); ++slot) {
            AudioEffectStruct* effect = AudioEffectStruct_Create(effects[slot], nullptr);
            AudioBusManager_Get()->GetMainBus()->SetEffect(slot, effect);
            structs_.push_back(effect);
            if (effects[slot] == AUDIO_EFFECT_EQ) {
                for (AudioEffectStruct* band : static_cast<EQEffectStruct*>(effect)->bands) structs_.push_back(band);
            }
        }
        const int32_t frameBytes = Mixer_FormatBytesPerSample(sourceFormat) * Mixer_FormatChannels(sourceFormat);
        // A burst is a tenth of a second.
        data_.resize(size_t(looping ? rate : rate / 10) * size_t(frameBytes));
        for (size_t i = 0; i < data_.size(); ++i) data_[i] = uint8_t((i * 2654435761u) >> 24);
        if (Mixer_FormatBytesPerSample(sourceFormat) == 4) {
            auto* floats = reinterpret_cast<float*>(data_.data());
            for (size_t i = 0; i < data_.size() / 4; ++i) floats[i] = std::sin(float(i) * 0.01f) * 0.1f;
        }
        int32_t buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, sourceFormat, data_.data(), int32_t(data_.size()), rate);
        for (int32_t i = 0; i < sources; ++i) {
            int32_t source = 0;
            alGenSources(1, &source);
            alSourcei(source, AL_BUFFER, buffer);
            alSourcei(source, AL_LOOPING, looping ? 1 : 0);
            alSource3f(source, AL_POSITION, float(i % 7) - 3.0f, 0.0f, -2.0f);
            alSourcef(source, AL_GAIN, 0.05f);
            alSourcePlay(source);
        }
        output_.resize(size_t(1600) * 2 * 4);
    }
    ~MixerSetup() {
        AudioBusManager_Destroy();
        for (AudioEffectStruct* effect : structs_) {
            GC_ForgetObject(effect);
            delete effect;
        }
        alcDestroyContext(context_);
    }

    void Block(int32_t frames) {
        Mixer_MixBlock(&device_, output_.data(), frames);
        Mixer_Advance(&device_, frames);
    }

    // The main bus's chain against the bare mix of the same voices: rounds of `blocks` blocks with
    // the chain bypassed, then as many running it, interleaved so that both sides of a round meet
    // the machine alike.
    Bench_Interleaved CompareChainWithBareMix(int32_t blocks, int32_t frames) {
        AudioBus* bus = AudioBusManager_Get()->GetMainBus();
        const auto withChain = [this, bus, frames] {
            bus->bypass.store(false, std::memory_order_relaxed);
            Block(frames);
        };
        const auto bare = [this, bus, frames] {
            bus->bypass.store(true, std::memory_order_relaxed);
            Block(frames);
        };
        const Bench_Interleaved compared = Bench_CompareInterleaved(kBenchRatioRounds, blocks, withChain, bare);
        bus->bypass.store(false, std::memory_order_relaxed);
        return compared;
    }

private:
    ALCdevice_struct device_;
    ALCcontext* context_;
    std::vector<AudioEffectStruct*> structs_;
    std::vector<uint8_t> data_;
    std::vector<uint8_t> output_;
};

// Audio seconds mixed per second of wall time, and voices that one core mixes in real time. The
// benchmarks run on wall time, so the rates are over it; averaged over threads, they stay per core.
void SetCounters(benchmark::State& state, int32_t sources, int32_t frames) {
    const double seconds = double(frames) / kDeviceRate;
    const auto flags =
        benchmark::Counter::Flags(benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kAvgThreads);
    state.counters["realtime_x"] = benchmark::Counter(seconds, flags);
    state.counters["voices_per_core"] = benchmark::Counter(seconds * sources, flags);
}

// The baseline: the same 128 voices of 16-bit samples at the device rate, converted and summed into
// a float block with a plain loop (no resampling, panning, ramps or buses).
class PlainSum {
public:
    static constexpr int32_t kVoices = 128;
    static constexpr int32_t kFrames = 1600;

    PlainSum() : samples_(size_t(kVoices) * kFrames), block_(size_t(kFrames) * 2) {
        for (size_t i = 0; i < samples_.size(); ++i) samples_[i] = int16_t(i * 2654435761u >> 16);
    }

    void operator()() {
        std::fill(block_.begin(), block_.end(), 0.0f);
        for (int32_t v = 0; v < kVoices; ++v) {
            const int16_t* voice = samples_.data() + size_t(v) * kFrames;
            for (int32_t f = 0; f < kFrames; ++f) {
                const float sample = float(voice[f]) * (1.0f / 32768.0f) * 0.05f;
                block_[size_t(f) * 2] += sample;
                block_[size_t(f) * 2 + 1] += sample;
            }
        }
        benchmark::DoNotOptimize(block_.data());
    }

private:
    std::vector<int16_t> samples_;
    std::vector<float> block_;
};

// Blocks of each side in one round of an interleaved comparison.
constexpr int32_t kCompareBlocks = 8;

// A mix row; a row compared with the plain sum also reports the ratio of the two, interleaved.
void BM_Mix(benchmark::State& state, int32_t sources, int32_t frames, int32_t format, int32_t rate, int32_t output,
            bool gainEffect, bool againstPlainSum) {
    MixerSetup setup(output, format, rate, sources, gainEffect ? std::vector<uint32_t>{AUDIO_EFFECT_GAIN} : std::vector<uint32_t>{});
    for (auto _ : state) setup.Block(frames);
    SetCounters(state, sources, frames);
    if (!againstPlainSum) return;
    PlainSum plain;
    state.counters["ratio_to_plain_sum"] =
        Bench_CompareInterleaved(kBenchRatioRounds, kCompareBlocks, [&setup, frames] { setup.Block(frames); }, plain).ratio;
}

void BM_PlainSum(benchmark::State& state) {
    PlainSum plain;
    for (auto _ : state) plain();
    SetCounters(state, PlainSum::kVoices, PlainSum::kFrames);
}

std::string MixName(int32_t sources, int32_t frames, const char* format, int32_t rate, const char* output, bool gain) {
    return "Mix/" + std::to_string(sources) + "voices/" + std::to_string(frames) + "frames/" + format + "@" +
           std::to_string(rate) + "/" + output + (gain ? "/gain_effect" : "/plain");
}

// The name a benchmark timed on wall time reports under.
std::string RealTimeName(const std::string& name) { return name + "/real_time"; }

// The rows that the summary compares with the plain sum: its voices and frames, mono 16-bit, float out.
bool ComparedWithPlainSum(int32_t sources, int32_t frames, const SourceFormat& format, bool floatOutput, bool gain) {
    return sources == PlainSum::kVoices && frames == PlainSum::kFrames && format.format == AL_FORMAT_MONO16 &&
           floatOutput && !gain;
}

void Register(int32_t sources, int32_t frames, const SourceFormat& format, int32_t rate, bool floatOutput, bool gain) {
    const int32_t output = floatOutput ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_STEREO16;
    const bool compared = ComparedWithPlainSum(sources, frames, format, floatOutput, gain);
    benchmark::RegisterBenchmark(
        MixName(sources, frames, format.name, rate, floatOutput ? "F32" : "S16", gain).c_str(),
        [=](benchmark::State& state) { BM_Mix(state, sources, frames, format.format, rate, output, gain, compared); })
        ->UseRealTime();
}

// Effect rows: the main bus holding a chain that covers every type (the equaliser through its
// bands), each type alone, and a reverb whose input fell silent after a burst.
struct EffectRow {
    const char* name;
    std::vector<uint32_t> effects;
    bool tail;
};
const std::vector<uint32_t> kEffectChain = {AUDIO_EFFECT_EQ,      AUDIO_EFFECT_HPF2,       AUDIO_EFFECT_LPF2,
                                            AUDIO_EFFECT_PEAK_EQ, AUDIO_EFFECT_BITCRUSHER, AUDIO_EFFECT_DELAY,
                                            AUDIO_EFFECT_REVERB1, AUDIO_EFFECT_TREMOLO};
const EffectRow kEffectRows[] = {
    {"chain", kEffectChain, false},
    {"bitcrusher", {AUDIO_EFFECT_BITCRUSHER}, false},
    {"delay", {AUDIO_EFFECT_DELAY}, false},
    {"gain", {AUDIO_EFFECT_GAIN}, false},
    {"hpf2", {AUDIO_EFFECT_HPF2}, false},
    {"lpf2", {AUDIO_EFFECT_LPF2}, false},
    {"reverb1", {AUDIO_EFFECT_REVERB1}, false},
    {"tremolo", {AUDIO_EFFECT_TREMOLO}, false},
    {"peak_eq", {AUDIO_EFFECT_PEAK_EQ}, false},
    {"hi_shelf", {AUDIO_EFFECT_HI_SHELF}, false},
    {"lo_shelf", {AUDIO_EFFECT_LO_SHELF}, false},
    {"eq", {AUDIO_EFFECT_EQ}, false},
    {"reverb1_tail", {AUDIO_EFFECT_REVERB1}, true},
};
constexpr int32_t kEffectFrames = 1600;

// Silent blocks after the burst before the tail is timed: about twenty seconds, which brings the
// reverb's tail down to where its samples leave the normal float range.
constexpr int32_t kTailLeadBlocks = 600;
// Timed tail blocks: the stretch in which the tail is that small but not yet zero.
constexpr int32_t kTailBlocks = 150;

// Each row also reports its chain against the bare mix of its own voices, compared in interleaved
// rounds before the timed blocks: the ratio, and the chain's own microseconds a block. The tail's
// comparison takes its running blocks from the lead, so the timed stretch stays where it was.
void BM_Effects(benchmark::State& state, int32_t sources, const EffectRow& row) {
    MixerSetup setup(AL_FORMAT_STEREO_FLOAT32, AL_FORMAT_MONO16, kDeviceRate, sources, row.effects, !row.tail);
    if (row.tail) {
        for (int32_t i = 0; i < kTailLeadBlocks - kBenchRatioRounds * kCompareBlocks; ++i) setup.Block(kEffectFrames);
    }
    const Bench_Interleaved chain = setup.CompareChainWithBareMix(kCompareBlocks, kEffectFrames);
    for (auto _ : state) setup.Block(kEffectFrames);
    SetCounters(state, sources, kEffectFrames);
    state.counters["ratio_to_bare_mix"] = chain.ratio;
    state.counters["chain_us_per_block"] = chain.extraNanoseconds / 1000.0;
}

std::string EffectName(int32_t sources, const char* row) {
    return "Effects/" + std::to_string(sources) + "voices/" + row;
}

// The name a row with a fixed iteration count reports under.
std::string TailName(const std::string& name) { return name + "/iterations:" + std::to_string(kTailBlocks); }

void RegisterEffects(std::vector<Bench_Comparison>& comparisons) {
    for (const int32_t sources : {16, 128}) {
        for (const EffectRow& row : kEffectRows) {
            const std::string name = EffectName(sources, row.name);
            benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(
                name.c_str(), [sources, &row](benchmark::State& state) { BM_Effects(state, sources, row); });
            bench->UseRealTime();
            if (row.tail) bench->Iterations(Bench_Count(kTailBlocks));
            comparisons.push_back({std::to_string(sources) + " voices, " + row.name + " on the main bus: effects / bare mix",
                                   RealTimeName(row.tail ? TailName(name) : name), "", "ratio_to_bare_mix"});
        }
        // The reverb's own time a block, silent tail over busy input.
        comparisons.push_back({std::to_string(sources) + " voices: silent reverb tail / busy reverb",
                               RealTimeName(TailName(EffectName(sources, "reverb1_tail"))),
                               RealTimeName(EffectName(sources, "reverb1")), "chain_us_per_block"});
    }
}

// Blocks allocated over 1,000 blocks once the lists have grown: the mixer should allocate none.
void ReportAllocations() {
    struct Case {
        const char* name;
        std::vector<uint32_t> effects;
    };
    const Case cases[] = {{"mixed blocks", {AUDIO_EFFECT_GAIN}}, {"blocks through every effect type", kEffectChain}};
    for (const Case& c : cases) {
        MixerSetup setup(AL_FORMAT_STEREO_FLOAT32, AL_FORMAT_MONO16, 44100, 128, c.effects);
        for (int32_t i = 0; i < 10; ++i) setup.Block(1600);
        const int64_t before = Bench_LiveBlocks();
        for (int32_t i = 0; i < 1000; ++i) setup.Block(1600);
        std::printf("live blocks over 1000 %s: %lld\n", c.name, static_cast<long long>(Bench_LiveBlocks() - before));
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const int32_t sources : {1, 16, 64, 128}) {
        for (const int32_t frames : {480, 1600}) Register(sources, frames, kFormats[0], 44100, true, false);
    }
    for (const SourceFormat& format : kFormats) {
        for (const int32_t rate : kRates) Register(64, 1600, format, rate, true, false);
    }
    for (const bool floatOutput : {false, true}) {
        for (const bool gain : {false, true}) Register(128, 1600, kFormats[0], 48000, floatOutput, gain);
    }
    // The bare mix of the effect rows' 16 voices (the 128 voices' is registered above).
    Register(16, kEffectFrames, kFormats[0], kDeviceRate, true, false);
    std::vector<Bench_Comparison> effectComparisons;
    RegisterEffects(effectComparisons);
    benchmark::RegisterBenchmark("PlainSum/128voices/1600frames", BM_PlainSum)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::vector<Bench_Comparison> comparisons = {
        {"128 voices at 48 kHz, 1600 frames: mixer / plain sum",
         RealTimeName(MixName(128, 1600, "mono16", 48000, "F32", false)), "", "ratio_to_plain_sum"},
        {"128 voices resampled from 44.1 kHz, 1600 frames: mixer / plain sum",
         RealTimeName(MixName(128, 1600, "mono16", 44100, "F32", false)), "", "ratio_to_plain_sum"},
    };
    comparisons.insert(comparisons.end(), effectComparisons.begin(), effectComparisons.end());
    Bench_RatioReporter reporter(std::move(comparisons));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ReportAllocations();
    return 0;
}

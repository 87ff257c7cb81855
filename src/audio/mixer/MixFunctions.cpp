#include "audio/mixer/MixFunctions.h"

#include "audio/mixer/ALCDevice.h"
#include "audio/mixer/Mixer.h"
#include "audio/mixer/MixerContext.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// Ramps whose per-frame change is below this (2^-23) are not worth running.
constexpr float kRampEpsilon = 1.1920929e-7f;
// Gains at or below this are not summed at all.
constexpr float kSilentGain = 0.001f;
// The routing coefficient of a stereo channel into a centre or single speaker.
constexpr float kCentreShare = 0.707f;
// The weight of one fraction step (2^-14, exact).
constexpr float kFractionWeight = 1.0f / float(MIXER_FRACTION_ONE);
// The fused sums handle outputs up to this many channels; wider ones sum channel by channel.
constexpr int32_t kFusedOutputs = 2;

// Loops over the channels of a frame carry "#pragma GCC unroll": unrolled before the vectoriser
// runs, they leave the loop over frames as the one it vectorises.

// The sample formats: the bytes of a sample, and the value as a float of the sample held `shift`
// bits up in a word (the shifts and masks are the ones the vectoriser has instructions for).
struct U8Sample {
    using Bits = uint8_t;
    static constexpr bool kFinite = true;
    template <typename Word>
    static float At(Word word, int32_t shift) {
        return (float(int32_t(uint32_t(word >> shift) & 0xFFu)) - 128.0f) * (1.0f / 128.0f);
    }
};

struct S16Sample {
    using Bits = uint16_t;
    static constexpr bool kFinite = true;
    template <typename Word>
    static float At(Word word, int32_t shift) {
        return float(int32_t(uint32_t(word >> shift) << 16) >> 16) * (1.0f / 32768.0f);
    }
};

struct F32Sample {
    using Bits = uint32_t;
    static constexpr bool kFinite = false;
    template <typename Word>
    static float At(Word word, int32_t shift) {
        return std::bit_cast<float>(uint32_t(word >> shift));
    }
};

template <typename Sample>
constexpr int32_t kSampleBytes = int32_t(sizeof(typename Sample::Bits));

template <int32_t kChannels, typename Sample>
constexpr int32_t kFrameBytes = kChannels * kSampleBytes<Sample>;

// Loads go through memcpy: data inside a sound image need not be aligned.
template <typename Sample>
float ReadSample(const uint8_t* at) {
    typename Sample::Bits bits;
    std::memcpy(&bits, at, sizeof bits);
    return Sample::At(uint32_t(bits), 0);
}

// A frame and the one after it. Where both fit in 8 bytes they come through one load, which the
// vectoriser gathers as one element: each output frame costs one gathered load, not one a sample.
template <int32_t kChannels, typename Sample>
void ReadFramePair(const uint8_t* at, float* frame, float* next) {
    constexpr int32_t kBytes = kSampleBytes<Sample>;
    constexpr int32_t kFrame = kFrameBytes<kChannels, Sample>;
    if constexpr (2 * kFrame <= 8) {
        static_assert(std::endian::native == std::endian::little, "the first sample sits in the low bytes");
        using Pair =
            std::conditional_t<2 * kFrame <= 2, uint16_t, std::conditional_t<2 * kFrame <= 4, uint32_t, uint64_t>>;
        Pair bits;
        std::memcpy(&bits, at, sizeof bits);
        #pragma GCC unroll 8
        for (int32_t c = 0; c < kChannels; ++c) {
            frame[c] = Sample::At(bits, 8 * kBytes * c);
            next[c] = Sample::At(bits, 8 * (kFrame + kBytes * c));
        }
    } else {
        #pragma GCC unroll 8
        for (int32_t c = 0; c < kChannels; ++c) {
            frame[c] = ReadSample<Sample>(at + kBytes * c);
            next[c] = ReadSample<Sample>(at + kFrame + kBytes * c);
        }
    }
}

// A playing position: the buffer and the frame in it.
struct Cursor {
    const MixerBuffer* buffer;
    uint32_t frame;
};

// Follows the queue until the frame exists; false when the data has ended.
bool Settle(Cursor& at) {
    while (at.buffer && at.frame >= at.buffer->length) {
        at.frame -= at.buffer->length;
        at.buffer = at.buffer->queueNext;
    }
    return at.buffer != nullptr;
}

// The frame after at: the loop start past the loop end while looping, the next queued buffer's
// first frame past the end when there is one, else at itself.
Cursor NextFrame(const MixerSource* source, Cursor at) {
    const MixerBuffer* buffer = at.buffer;
    const uint32_t next = at.frame + 1;
    if (Mixer_LoopsIn(source, buffer) && at.frame < buffer->loopEnd && next >= buffer->loopEnd) return {buffer, buffer->loopStart};
    if (next < buffer->length) return {buffer, next};
    if (buffer->queueNext && buffer->queueNext->length > 0) return {buffer->queueNext, 0};
    return at;
}

// After a step that left frame `before`: wraps at the loop end while looping, else follows the
// queue; false when the data has ended.
bool Moved(const MixerSource* source, Cursor& at, uint32_t before) {
    const MixerBuffer* buffer = at.buffer;
    if (Mixer_LoopsIn(source, buffer) && at.frame >= buffer->loopEnd && before < buffer->loopEnd) {
        at.frame = (at.frame - buffer->loopEnd) % (buffer->loopEnd - buffer->loopStart) + buffer->loopStart;
        return true;
    }
    return Settle(at);
}

// How many of the next frames (at most `frames`) read a frame and the one after it in the same
// buffer, with no loop end or buffer end between them or among the steps that follow: a plain run,
// which needs none of the per-frame rules. Positions in a run stay within 32 bits.
int32_t PlainRun(const MixerSource* source, Cursor at, uint32_t fraction, uint32_t step, int32_t frames) {
    const MixerBuffer* buffer = at.buffer;
    const bool inLoop = Mixer_LoopsIn(source, buffer) && at.frame < buffer->loopEnd;
    const uint32_t limit = inLoop ? buffer->loopEnd : buffer->length;
    if (at.frame + 1 >= limit) return 0;
    if (step == 0) return frames;
    // Frame i of the run reads at position fraction + i * step, which must stay below `room`.
    const uint64_t room = uint64_t(limit - 1 - at.frame) << MIXER_FRACTION_BITS;
    const uint64_t inside = (room - fraction - 1) / step + 1;
    const uint64_t representable = (UINT32_MAX - fraction) / step + 1;
    const uint64_t run = inside < representable ? inside : representable;
    return run < uint64_t(frames) ? int32_t(run) : frames;
}

// The weight of the next frame at a position: a frame reads as (1 - w) * this + w * next.
float Weight(uint32_t position) { return float(int32_t(position & MIXER_FRACTION_MASK)) * kFractionWeight; }

// Where read frames go: frame i of a stretch that starts at frame t0 of the block, with all its
// channels' samples, at `target`, which points at the stretch's first frame (kStride floats a
// frame). Puts frame t = t0 + i.
// Into the scratch block, channels interleaved, for the ramped sum.
template <int32_t kSource>
struct ToScratch {
    static constexpr int32_t kStride = kSource;
    template <int32_t kChannels>
    void Put(float* target, int32_t i, int32_t, const float* samples) const {
        #pragma GCC unroll 8
        for (int32_t c = 0; c < kChannels; ++c) target[i * kChannels + c] = samples[c];
    }
};

// A mono sample straight into kOutput bus channels at held gains.
template <int32_t kOutput>
struct ToBusHeld {
    static constexpr int32_t kStride = kOutput;
    float gain[kOutput];
    template <int32_t kChannels>
    void Put(float* target, int32_t i, int32_t, const float* samples) const {
        static_assert(kChannels == 1);
        #pragma GCC unroll 8
        for (int32_t k = 0; k < kOutput; ++k) target[i * kOutput + k] += gain[k] * samples[0];
    }
};

// A mono sample straight into kOutput bus channels at gains that ramp by `slope` a frame from
// `start` at frame 0 of the block.
template <int32_t kOutput>
struct ToBusRamped {
    static constexpr int32_t kStride = kOutput;
    float start[kOutput];
    float slope[kOutput];
    template <int32_t kChannels>
    void Put(float* target, int32_t i, int32_t t, const float* samples) const {
        static_assert(kChannels == 1);
        #pragma GCC unroll 8
        for (int32_t k = 0; k < kOutput; ++k) target[i * kOutput + k] += (start[k] + float(t) * slope[k]) * samples[0];
    }
};

// Reads frames t0 .. t0 + frames - 1 of a plain run starting at `data` (the run's first frame),
// each exactly as the per-frame rules compute it. At a step of one frame the frames are contiguous
// and the weight stays the same; with no fraction, finite samples are read as they are.
// Kept out of line: there its restrict-qualified pointers tell the vectoriser that the data never
// overlaps the target, which gathered loads need and inlining would lose.
template <int32_t kChannels, typename Sample, typename Sink>
[[gnu::noinline]] void ReadRun(const uint8_t* __restrict data, uint32_t fraction, uint32_t step,
                               float* __restrict target, Sink sink, int32_t t0, int32_t frames) {
    constexpr int32_t kBytes = kSampleBytes<Sample>;
    constexpr int32_t kFrame = kFrameBytes<kChannels, Sample>;
    target += size_t(t0) * Sink::kStride;
    if (step == MIXER_FRACTION_ONE && fraction == 0 && Sample::kFinite) {
        for (int32_t i = 0; i < frames; ++i) {
            float samples[kChannels];
            #pragma GCC unroll 8
            for (int32_t c = 0; c < kChannels; ++c) samples[c] = ReadSample<Sample>(data + i * kFrame + c * kBytes);
            sink.template Put<kChannels>(target, i, t0 + i, samples);
        }
    } else if (step == MIXER_FRACTION_ONE) {
        // Kept even at a weight of 0 for float samples: a non-finite next frame spoils this one.
        const float weight = Weight(fraction);
        const float keep = 1.0f - weight;
        for (int32_t i = 0; i < frames; ++i) {
            float samples[kChannels];
            #pragma GCC unroll 8
            for (int32_t c = 0; c < kChannels; ++c) {
                const uint8_t* at = data + i * kFrame + c * kBytes;
                samples[c] = keep * ReadSample<Sample>(at) + weight * ReadSample<Sample>(at + kFrame);
            }
            sink.template Put<kChannels>(target, i, t0 + i, samples);
        }
    } else {
        // The position steps by addition, which vectorises without multiplying.
        uint32_t position = fraction;
        for (int32_t i = 0; i < frames; ++i) {
            float frame[kChannels];
            float next[kChannels];
            ReadFramePair<kChannels, Sample>(data + size_t(position >> MIXER_FRACTION_BITS) * kFrame, frame, next);
            const float weight = Weight(position);
            float samples[kChannels];
            #pragma GCC unroll 8
            for (int32_t c = 0; c < kChannels; ++c) samples[c] = (1.0f - weight) * frame[c] + weight * next[c];
            sink.template Put<kChannels>(target, i, t0 + i, samples);
            position += step;
        }
    }
}

// Resamples the source's data by linear interpolation and puts its frames into the sink: plain
// runs in bulk, the frames at loop ends and buffer ends one at a time by the per-frame rules.
// Answers the frames produced, fewer than asked when the data ends. Reads the source only.
template <int32_t kChannels, typename Sample, typename Sink>
int32_t ReadSource(const MixerSource* source, uint32_t step, float* target, Sink sink, int32_t frames) {
    constexpr int32_t kFrame = kFrameBytes<kChannels, Sample>;
    Cursor at{source->currentBuffer, source->sampleOffset};
    if (!Settle(at)) return 0;
    uint32_t fraction = source->fraction;
    int32_t t = 0;
    while (t < frames) {
        const uint8_t* a = at.buffer->data + size_t(at.frame) * kFrame;
        const int32_t run = PlainRun(source, at, fraction, step, frames - t);
        const int32_t stepped = run > 0 ? run : 1;
        // The position after the frames read, and the frame the last of them read.
        const uint64_t last = fraction + uint64_t(stepped - 1) * step;
        const uint64_t total = last + step;
        Cursor after{at.buffer, at.frame + uint32_t(total >> MIXER_FRACTION_BITS)};
        // The frame read last is not counted when the data ends after it.
        const bool goesOn = Moved(source, after, at.frame + uint32_t(last >> MIXER_FRACTION_BITS));
        const int32_t counted = goesOn ? stepped : stepped - 1;
        if (run > 0) {
            ReadRun<kChannels, Sample>(a, fraction, step, target, sink, t, counted);
        } else if (counted > 0) {
            const Cursor next = NextFrame(source, at);
            const uint8_t* b = next.buffer->data + size_t(next.frame) * kFrame;
            const float weight = Weight(fraction);
            float samples[kChannels];
            for (int32_t c = 0; c < kChannels; ++c) {
                constexpr int32_t kBytes = kSampleBytes<Sample>;
                samples[c] =
                    (1.0f - weight) * ReadSample<Sample>(a + c * kBytes) + weight * ReadSample<Sample>(b + c * kBytes);
            }
            sink.template Put<kChannels>(target, t, t, samples);
        }
        if (!goesOn) return t + counted;
        t += stepped;
        at = after;
        fraction = uint32_t(total & MIXER_FRACTION_MASK);
    }
    return frames;
}

template <int32_t kChannels, typename Sample>
int32_t ReadToScratch(const MixerSource* source, uint32_t step, float* out, int32_t frames) {
    return ReadSource<kChannels, Sample>(source, step, out, ToScratch<kChannels>{}, frames);
}

template <typename Sample, int32_t kOutput>
int32_t SumHeldToBus(const MixerSource* source, uint32_t step, float* destination, const float* gain, int32_t frames) {
    ToBusHeld<kOutput> sink;
    for (int32_t k = 0; k < kOutput; ++k) sink.gain[k] = gain[k];
    return ReadSource<1, Sample>(source, step, destination, sink, frames);
}

template <typename Sample, int32_t kOutput>
int32_t SumRampedToBus(const MixerSource* source, uint32_t step, float* destination, const float* start,
                       const float* slope, int32_t frames) {
    ToBusRamped<kOutput> sink;
    for (int32_t k = 0; k < kOutput; ++k) {
        sink.start[k] = start[k];
        sink.slope[k] = slope[k];
    }
    return ReadSource<1, Sample>(source, step, destination, sink, frames);
}

}  // namespace

// A layout's readers. Mono layouts also sum straight into one or two bus channels (index: output
// channels - 1), skipping the scratch block.
struct MixFunction {
    int32_t channels;
    int32_t (*read)(const MixerSource* source, uint32_t step, float* out, int32_t frames);
    int32_t (*sumHeld[kFusedOutputs])(const MixerSource* source, uint32_t step, float* destination, const float* gain,
                                      int32_t frames);
    int32_t (*sumRamped[kFusedOutputs])(const MixerSource* source, uint32_t step, float* destination,
                                        const float* start, const float* slope, int32_t frames);
    // Every sample it produces is finite (integer formats), so a gain of 0 adds nothing.
    bool finite;
};

namespace {

template <typename Sample>
constexpr MixFunction kMono = {1,
                               ReadToScratch<1, Sample>,
                               {SumHeldToBus<Sample, 1>, SumHeldToBus<Sample, 2>},
                               {SumRampedToBus<Sample, 1>, SumRampedToBus<Sample, 2>},
                               Sample::kFinite};

template <typename Sample>
constexpr MixFunction kStereo = {2, ReadToScratch<2, Sample>, {}, {}, Sample::kFinite};

// Indexed by source channels x 5 + bytes per sample; only the six handled layouts are filled.
constexpr const MixFunction* kMixFunctions[15] = {
    nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, &kMono<U8Sample>, &kMono<S16Sample>, nullptr, &kMono<F32Sample>,
    nullptr, &kStereo<U8Sample>, &kStereo<S16Sample>, nullptr, &kStereo<F32Sample>,
};

// How much of source channel j reaches the speaker, by output channel count.
float RouteCoefficient(int32_t sourceChannels, int32_t outputChannels, int32_t j, int32_t speaker) {
    if (sourceChannels == 1) return 1.0f;
    if (sourceChannels != 2) return 0.0f;
    const bool left = j == 0;
    const int32_t front = left ? SPEAKER_FL : SPEAKER_FR;
    const int32_t back = left ? SPEAKER_BL : SPEAKER_BR;
    const int32_t side = left ? SPEAKER_SL : SPEAKER_SR;
    switch (outputChannels) {
    case 1: return kCentreShare;
    case 2: return speaker == front ? 1.0f : 0.0f;
    case 4: return speaker == front || speaker == back ? 1.0f : 0.0f;
    case 6: return speaker == front || speaker == back ? 1.0f : (speaker == SPEAKER_FC ? kCentreShare : 0.0f);
    case 7:
        if (speaker == front || speaker == back) return 1.0f;
        return speaker == SPEAKER_FC || speaker == SPEAKER_BC ? kCentreShare : 0.0f;
    case 8:
        if (speaker == front || speaker == back) return 1.0f;
        if (speaker == SPEAKER_FC) return kCentreShare;
        return speaker == side ? 0.5f : 0.0f;
    default: return 0.0f;
    }
}

// One source channel's gain into one output channel over the block: it ramps from `start` by
// `slope` a frame over the ramp, then holds `held`, which is summed only when heard.
struct ChannelGain {
    float start;
    float slope;
    float held;
    bool ramps;
    bool heard;
};

ChannelGain PlanGain(float g0, float g1, int32_t rampLength, int32_t ramped) {
    ChannelGain gain{g0, rampLength >= 1 ? (g1 - g0) / float(rampLength) : 0.0f, g0, false, false};
    gain.ramps = std::fabs(gain.slope) > kRampEpsilon;
    if (gain.ramps) gain.held = ramped == rampLength ? g1 : g0 + float(ramped) * gain.slope;
    gain.heard = std::fabs(gain.held) > kSilentGain;
    return gain;
}

// Sums one channel of a stereo source into every output channel at once, over frames
// [from, to): output k gains start[k] + t * slope[k] at frame t.
template <int32_t kOutput>
void SumRamped(const float* __restrict source, float* __restrict destination, const float* start, const float* slope,
               int32_t from, int32_t to) {
    float g[kOutput];
    float s[kOutput];
    for (int32_t k = 0; k < kOutput; ++k) {
        g[k] = start[k];
        s[k] = slope[k];
    }
    for (int32_t t = from; t < to; ++t) {
        const float sample = source[t * 2];
        for (int32_t k = 0; k < kOutput; ++k) destination[t * kOutput + k] += (g[k] + float(t) * s[k]) * sample;
    }
}

template <int32_t kOutput>
void SumHeld(const float* __restrict source, float* __restrict destination, const float* held, int32_t from,
             int32_t to) {
    float g[kOutput];
    for (int32_t k = 0; k < kOutput; ++k) g[k] = held[k];
    for (int32_t t = from; t < to; ++t) {
        const float sample = source[t * 2];
        for (int32_t k = 0; k < kOutput; ++k) destination[t * kOutput + k] += g[k] * sample;
    }
}

using RampedSum = void (*)(const float*, float*, const float*, const float*, int32_t, int32_t);
using HeldSum = void (*)(const float*, float*, const float*, int32_t, int32_t);

// Indexed by output channels - 1.
constexpr RampedSum kRampedSums[kFusedOutputs] = {SumRamped<1>, SumRamped<2>};
constexpr HeldSum kHeldSums[kFusedOutputs] = {SumHeld<1>, SumHeld<2>};

// The gains of source channel j into each output channel, for frames [0, frames) of a ramp of
// rampLength frames; answers whether any ramps and whether every channel is heard.
struct ChannelPlan {
    ChannelGain gains[MIXER_SPEAKER_COUNT];
    bool anyRamps;
    bool allHeard;
    // Channels neither ramped nor heard are not summed; where every one of them would add a
    // gain of 0 to a finite sample, they can be summed with the rest in one pass: the bus never
    // holds -0, so adding +-0 leaves it as it is.
    bool Fuses(int32_t outputChannels, bool finite) const {
        if (finite) return true;
        for (int32_t k = 0; k < outputChannels; ++k) {
            if (!gains[k].ramps && !gains[k].heard) return false;
        }
        return true;
    }
};

ChannelPlan PlanChannel(const ALCdevice_struct* device, int32_t sourceChannels, int32_t j, int32_t outputChannels,
                        const float* previous, const float* gains, int32_t rampLength, int32_t frames) {
    ChannelPlan plan{};
    plan.allHeard = true;
    const int32_t ramped = frames < rampLength ? frames : rampLength;
    for (int32_t k = 0; k < outputChannels; ++k) {
        const float coefficient = RouteCoefficient(sourceChannels, outputChannels, j, device->channelOrder[k]);
        plan.gains[k] = PlanGain(coefficient * previous[k], coefficient * gains[k], rampLength, ramped);
        plan.anyRamps |= plan.gains[k].ramps;
        plan.allHeard &= plan.gains[k].heard;
    }
    return plan;
}

// Sums the source samples (from the scratch block) into the destination, ramping each channel's
// gain from the previous block's value to the new one over rampLength frames.
void RampMix(const ALCdevice_struct* device, int32_t sourceChannels, const float* source, bool finite,
             int32_t outputChannels, float* destination, const float* previous, const float* gains, int32_t rampLength,
             int32_t frames) {
    const int32_t ramped = frames < rampLength ? frames : rampLength;
    for (int32_t j = 0; j < sourceChannels; ++j) {
        const ChannelPlan plan =
            PlanChannel(device, sourceChannels, j, outputChannels, previous, gains, rampLength, frames);
        // One channel of a stereo source into every output channel in one pass, each sample read once.
        if (sourceChannels == 2 && outputChannels <= kFusedOutputs && (finite || plan.allHeard)) {
            float start[kFusedOutputs];
            float slope[kFusedOutputs];
            float held[kFusedOutputs];
            for (int32_t k = 0; k < outputChannels; ++k) {
                const ChannelGain& gain = plan.gains[k];
                start[k] = gain.ramps || gain.heard ? gain.start : 0.0f;
                slope[k] = gain.ramps ? gain.slope : 0.0f;
                held[k] = gain.heard ? gain.held : 0.0f;
            }
            const int32_t rampEnd = plan.anyRamps ? ramped : 0;
            kRampedSums[outputChannels - 1](source + j, destination, start, slope, 0, rampEnd);
            kHeldSums[outputChannels - 1](source + j, destination, held, rampEnd, frames);
            continue;
        }
        for (int32_t k = 0; k < outputChannels; ++k) {
            const ChannelGain& gain = plan.gains[k];
            int32_t t = 0;
            if (gain.ramps) {
                for (; t < ramped; ++t)
                    destination[t * outputChannels + k] += (gain.start + float(t) * gain.slope) * source[t * sourceChannels + j];
            }
            if (!gain.heard) continue;
            for (; t < frames; ++t) destination[t * outputChannels + k] += gain.held * source[t * sourceChannels + j];
        }
    }
}

}  // namespace

bool Mixer_LoopsIn(const MixerSource* source, const MixerBuffer* buffer) {
    return source->looping && buffer->loopEnd > buffer->loopStart && buffer->loopEnd <= buffer->length;
}

const MixFunction* Mixer_FindMixFunction(int32_t channels, int32_t bytesPerSample) {
    if (channels < 0 || channels > 2 || bytesPerSample < 0 || bytesPerSample > 4) return nullptr;
    return kMixFunctions[channels * 5 + bytesPerSample];
}

int32_t Mixer_MixFrames(const ALCdevice_struct* device, const MixerSource* source, const MixFunction* mix,
                        uint32_t step, float* scratch, int32_t outputChannels, float* destination,
                        const float* previous, const float* gains, int32_t rampLength, int32_t frames) {
    // A mono source into one or two channels sums as it reads. Its frames all lie inside the ramp
    // when there is one: a ramp spans the whole block.
    if (mix->sumHeld[0] && outputChannels <= kFusedOutputs && (rampLength == 0 || rampLength >= frames)) {
        const ChannelPlan plan = PlanChannel(device, 1, 0, outputChannels, previous, gains, rampLength, frames);
        if (plan.Fuses(outputChannels, mix->finite)) {
            float start[kFusedOutputs];
            float slope[kFusedOutputs];
            for (int32_t k = 0; k < outputChannels; ++k) {
                const ChannelGain& gain = plan.gains[k];
                start[k] = gain.ramps || gain.heard ? gain.start : 0.0f;
                slope[k] = gain.ramps ? gain.slope : 0.0f;
            }
            const int32_t index = outputChannels - 1;
            if (plan.anyRamps) return mix->sumRamped[index](source, step, destination, start, slope, frames);
            return mix->sumHeld[index](source, step, destination, start, frames);
        }
    }
    const int32_t produced = mix->read(source, step, scratch, frames);
    RampMix(device, mix->channels, scratch, mix->finite, outputChannels, destination, previous, gains, rampLength,
            produced < frames ? produced : frames);
    return produced;
}

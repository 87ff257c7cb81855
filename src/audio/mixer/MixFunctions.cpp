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

// The sample formats: the bytes of a sample and their value as a float.
struct U8Sample {
    using Bits = uint8_t;
    static constexpr bool kFinite = true;
    static float FromBits(Bits bits) { return (float(bits) - 128.0f) * (1.0f / 128.0f); }
};

struct S16Sample {
    using Bits = uint16_t;
    static constexpr bool kFinite = true;
    static float FromBits(Bits bits) { return float(int16_t(bits)) * (1.0f / 32768.0f); }
};

struct F32Sample {
    using Bits = uint32_t;
    static constexpr bool kFinite = false;
    static float FromBits(Bits bits) { return std::bit_cast<float>(bits); }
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
    return Sample::FromBits(bits);
}

// A frame and the one after it. Where both fit in 8 bytes they come through one load, which the
// vectoriser gathers as one element: each output frame costs one gathered load, not one a sample.
template <int32_t kChannels, typename Sample>
void ReadFramePair(const uint8_t* at, float* frame, float* next) {
    using Bits = typename Sample::Bits;
    constexpr int32_t kBytes = kSampleBytes<Sample>;
    constexpr int32_t kFrame = kFrameBytes<kChannels, Sample>;
    if constexpr (2 * kFrame <= 8) {
        static_assert(std::endian::native == std::endian::little, "the first sample sits in the low bytes");
        using Pair = std::conditional_t<2 * kFrame <= 2, uint16_t, std::conditional_t<2 * kFrame <= 4, uint32_t, uint64_t>>;
        Pair bits;
        std::memcpy(&bits, at, sizeof bits);
        for (int32_t c = 0; c < kChannels; ++c) {
            frame[c] = Sample::FromBits(Bits(bits >> (8 * kBytes * c)));
            next[c] = Sample::FromBits(Bits(bits >> (8 * (kFrame + kBytes * c))));
        }
    } else {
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
    const uint32_t limit = Mixer_LoopsIn(source, buffer) && at.frame < buffer->loopEnd ? buffer->loopEnd : buffer->length;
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

// Reads a plain run starting at `data` (the first frame), each frame exactly as the per-frame
// rules compute it. At a step of one frame the frames are contiguous and the weight stays the
// same; with no fraction, finite samples are read as they are.
template <int32_t kChannels, typename Sample>
void ReadRun(const uint8_t* __restrict data, uint32_t fraction, uint32_t step, float* __restrict out, int32_t frames) {
    constexpr int32_t kBytes = kSampleBytes<Sample>;
    constexpr int32_t kFrame = kFrameBytes<kChannels, Sample>;
    if (step == MIXER_FRACTION_ONE && fraction == 0 && Sample::kFinite) {
        for (int32_t i = 0; i < frames * kChannels; ++i) out[i] = ReadSample<Sample>(data + i * kBytes);
    } else if (step == MIXER_FRACTION_ONE) {
        // Kept even at a weight of 0 for float samples: a non-finite next frame spoils this one.
        const float weight = Weight(fraction);
        const float keep = 1.0f - weight;
        for (int32_t i = 0; i < frames * kChannels; ++i)
            out[i] = keep * ReadSample<Sample>(data + i * kBytes) + weight * ReadSample<Sample>(data + kFrame + i * kBytes);
    } else {
        // The position steps by addition, which vectorises without multiplying.
        uint32_t position = fraction;
        for (int32_t i = 0; i < frames; ++i) {
            float frame[kChannels];
            float next[kChannels];
            ReadFramePair<kChannels, Sample>(data + size_t(position >> MIXER_FRACTION_BITS) * kFrame, frame, next);
            const float weight = Weight(position);
            for (int32_t c = 0; c < kChannels; ++c) out[i * kChannels + c] = (1.0f - weight) * frame[c] + weight * next[c];
            position += step;
        }
    }
}

// Resamples the source's data into out by linear interpolation: plain runs in bulk, the frames at
// loop ends and buffer ends one at a time by the per-frame rules.
template <int32_t kChannels, typename Sample>
int32_t ReadSource(const MixerSource* source, uint32_t step, float* out, int32_t frames) {
    constexpr int32_t kFrame = kFrameBytes<kChannels, Sample>;
    Cursor at{source->currentBuffer, source->sampleOffset};
    if (!Settle(at)) return 0;
    uint32_t fraction = source->fraction;
    int32_t t = 0;
    while (t < frames) {
        const uint8_t* a = at.buffer->data + size_t(at.frame) * kFrame;
        uint32_t before = at.frame;
        const int32_t run = PlainRun(source, at, fraction, step, frames - t);
        if (run > 0) {
            ReadRun<kChannels, Sample>(a, fraction, step, out + size_t(t) * kChannels, run);
            const uint64_t last = fraction + uint64_t(run - 1) * step;
            before = at.frame + uint32_t(last >> MIXER_FRACTION_BITS);
            const uint64_t total = last + step;
            at.frame += uint32_t(total >> MIXER_FRACTION_BITS);
            fraction = uint32_t(total & MIXER_FRACTION_MASK);
            t += run;
        } else {
            const Cursor next = NextFrame(source, at);
            const float weight = Weight(fraction);
            const uint8_t* b = next.buffer->data + size_t(next.frame) * kFrame;
            constexpr int32_t kBytes = kSampleBytes<Sample>;
            for (int32_t c = 0; c < kChannels; ++c) {
                out[t * kChannels + c] =
                    (1.0f - weight) * ReadSample<Sample>(a + c * kBytes) + weight * ReadSample<Sample>(b + c * kBytes);
            }
            fraction += step;
            at.frame += fraction >> MIXER_FRACTION_BITS;
            fraction &= MIXER_FRACTION_MASK;
            ++t;
        }
        // The frame written last is not counted when the data ends after it.
        if (!Moved(source, at, before)) return t - 1;
    }
    return frames;
}

// Indexed by source channels x 5 + bytes per sample; only the six handled layouts are filled.
constexpr MixFunction kMixFunctions[15] = {
    {}, {}, {}, {}, {},
    {}, {ReadSource<1, U8Sample>, true}, {ReadSource<1, S16Sample>, true}, {}, {ReadSource<1, F32Sample>, false},
    {}, {ReadSource<2, U8Sample>, true}, {ReadSource<2, S16Sample>, true}, {}, {ReadSource<2, F32Sample>, false},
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

// Sums one source channel (`source`, kSource samples a frame) into every output channel at once,
// over frames [from, to): output k gains start[k] + t * slope[k] at frame t.
template <int32_t kSource, int32_t kOutput>
void SumFused(const float* __restrict source, float* __restrict destination, const float* start, const float* slope,
              int32_t from, int32_t to) {
    float g[kOutput];
    float s[kOutput];
    for (int32_t k = 0; k < kOutput; ++k) {
        g[k] = start[k];
        s[k] = slope[k];
    }
    for (int32_t t = from; t < to; ++t) {
        const float sample = source[t * kSource];
        for (int32_t k = 0; k < kOutput; ++k) destination[t * kOutput + k] += (g[k] + float(t) * s[k]) * sample;
    }
}

template <int32_t kSource, int32_t kOutput>
void SumHeld(const float* __restrict source, float* __restrict destination, const float* held, int32_t from, int32_t to) {
    float g[kOutput];
    for (int32_t k = 0; k < kOutput; ++k) g[k] = held[k];
    for (int32_t t = from; t < to; ++t) {
        const float sample = source[t * kSource];
        for (int32_t k = 0; k < kOutput; ++k) destination[t * kOutput + k] += g[k] * sample;
    }
}

using FusedRamp = void (*)(const float*, float*, const float*, const float*, int32_t, int32_t);
using FusedHeld = void (*)(const float*, float*, const float*, int32_t, int32_t);

// Indexed by (source channels - 1) x 2 + output channels - 1.
constexpr FusedRamp kFusedRamps[4] = {SumFused<1, 1>, SumFused<1, 2>, SumFused<2, 1>, SumFused<2, 2>};
constexpr FusedHeld kFusedHelds[4] = {SumHeld<1, 1>, SumHeld<1, 2>, SumHeld<2, 1>, SumHeld<2, 2>};

}  // namespace

bool Mixer_LoopsIn(const MixerSource* source, const MixerBuffer* buffer) {
    return source->looping && buffer->loopEnd > buffer->loopStart && buffer->loopEnd <= buffer->length;
}

const MixFunction* Mixer_FindMixFunction(int32_t channels, int32_t bytesPerSample) {
    if (channels < 0 || channels > 2 || bytesPerSample < 0 || bytesPerSample > 4) return nullptr;
    const MixFunction& function = kMixFunctions[channels * 5 + bytesPerSample];
    return function.read ? &function : nullptr;
}

void Mixer_RampMix(const ALCdevice_struct* device, int32_t sourceChannels, const float* source, bool finite,
                   int32_t outputChannels, float* destination, const float* previous, const float* gains,
                   int32_t rampLength, int32_t frames) {
    const int32_t ramped = frames < rampLength ? frames : rampLength;
    for (int32_t j = 0; j < sourceChannels; ++j) {
        ChannelGain plan[MIXER_SPEAKER_COUNT];
        bool anyRamps = false;
        bool allHeard = true;
        for (int32_t k = 0; k < outputChannels; ++k) {
            const float coefficient = RouteCoefficient(sourceChannels, outputChannels, j, device->channelOrder[k]);
            plan[k] = PlanGain(coefficient * previous[k], coefficient * gains[k], rampLength, ramped);
            anyRamps |= plan[k].ramps;
            allHeard &= plan[k].heard;
        }
        // All output channels in one pass, each frame's sample read once. A channel that is not
        // summed takes a gain of 0 there, which adds nothing to a finite sample; the bus never
        // holds -0, so adding +-0 leaves it as it is.
        if (outputChannels <= kFusedOutputs && sourceChannels <= 2 && (finite || allHeard)) {
            float start[kFusedOutputs];
            float slope[kFusedOutputs];
            float held[kFusedOutputs];
            for (int32_t k = 0; k < outputChannels; ++k) {
                const ChannelGain& gain = plan[k];
                start[k] = gain.ramps || gain.heard ? gain.start : 0.0f;
                slope[k] = gain.ramps ? gain.slope : 0.0f;
                held[k] = gain.heard ? gain.held : 0.0f;
            }
            const int32_t index = (sourceChannels - 1) * 2 + outputChannels - 1;
            const int32_t rampEnd = anyRamps ? ramped : 0;
            kFusedRamps[index](source + j, destination, start, slope, 0, rampEnd);
            kFusedHelds[index](source + j, destination, held, rampEnd, frames);
            continue;
        }
        for (int32_t k = 0; k < outputChannels; ++k) {
            const ChannelGain& gain = plan[k];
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

#include "AudioTestSupport.h"

#include <cmath>
#include <limits>

// Mixed blocks of a table of voice set-ups, compared with hashes recorded from the plain per-frame
// mixer: any faster way of reading, resampling or summing must leave the samples, and the positions
// that sources are moved to, exactly as they were.

namespace {

using MixedSamples = AudioTest;

constexpr int32_t kBlocks[] = {480, 1600, 333, 1024, 1600};

// One source of a set-up. Loop regions are in frames; a queue of 0 sets the buffer directly.
struct Voice {
    float x, z;  // position, the listener at the origin looking down -z
    float gain;
    uint32_t frames;
    bool looping;
    uint32_t loopStart, loopEnd;  // both 0: the whole buffer
    uint32_t offset;
    int32_t queued;  // buffers of `frames` each, or 0
    bool unpanned;
    float gainAfterFirst;   // set after block 0 (a ramp); below 0: unchanged
    float xAfterSecond;     // moved after block 1 (a panning ramp); NAN: unchanged
    float pitchAfterSecond; // set after block 1; 0: unchanged
};

// The five voices of every format case: a whole-buffer loop whose gain ramps down, a short sound
// that ends inside a block, a loop region entered just before its end, a queue of three buffers
// and a voice hard to one side (one channel silent) that pans across.
constexpr Voice kVoices[] = {
    {-3, -2, 0.8f, 1000, true, 0, 0, 0, 0, false, 0.3f, NAN, 0},
    {2, 1, 0.5f, 700, false, 0, 0, 0, 0, false, -1, NAN, 0},
    {0, 0, 0.9f, 1000, true, 100, 900, 850, 0, true, -1, NAN, 0},
    {0, -1, 0.6f, 300, false, 0, 0, 0, 3, false, -1, NAN, 0},
    {5, 0, 1.0f, 2000, true, 0, 0, 17, 0, false, -1, -5, 0},
};

// Samples that sweep each format's whole range, its extremes included.
std::vector<uint8_t> Samples(int32_t format, uint32_t frames, uint32_t seed) {
    const int32_t bytes = Mixer_FormatBytesPerSample(format);
    const size_t count = size_t(frames) * size_t(Mixer_FormatChannels(format));
    std::vector<uint8_t> data(count * size_t(bytes));
    uint32_t state = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        const uint32_t r = state >> 8;
        if (bytes == 1) {
            data[i] = i % 97 == 3 ? 0 : i % 89 == 5 ? 255 : uint8_t(r);
        } else if (bytes == 2) {
            const int16_t value = i % 97 == 3 ? int16_t(-32768) : i % 89 == 5 ? int16_t(32767) : int16_t(r);
            std::memcpy(&data[i * 2], &value, 2);
        } else {
            const float value = float(int32_t(r & 0xFFFF) - 32768) * (1.2f / 32768.0f);
            std::memcpy(&data[i * 4], &value, 4);
        }
    }
    return data;
}

// FNV-1a over bytes; a NaN counts as one value, since which payload a sum of two NaNs keeps
// depends on the order of its operands, which the compiler may swap.
struct Hash {
    uint64_t value = 14695981039346656037ull;

    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    void Floats(const float* data, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const float sample = std::isnan(data[i]) ? std::numeric_limits<float>::quiet_NaN() : data[i];
            Bytes(&sample, sizeof sample);
        }
    }
};

class VoiceSet {
public:
    explicit VoiceSet(int32_t sourceFormat, int32_t rate) : format_(sourceFormat), rate_(rate) {}

    int32_t Add(const Voice& voice, float pitch) {
        const uint32_t seed = uint32_t(sources_.size()) + 1;
        const int32_t count = voice.queued > 0 ? voice.queued : 1;
        std::vector<int32_t> buffers(size_t(count), 0);
        alGenBuffers(count, buffers.data());
        for (int32_t b = 0; b < count; ++b) {
            data_.push_back(Samples(format_, voice.frames, seed * 7 + uint32_t(b)));
            alBufferData(buffers[size_t(b)], format_, data_.back().data(), int32_t(data_.back().size()), rate_);
        }
        int32_t source = 0;
        alGenSources(1, &source);
        if (voice.queued > 0) {
            alSourceQueueBuffers(source, count, buffers.data());
        } else {
            alSourcei(source, AL_BUFFER, buffers[0]);
        }
        alSourcei(source, AL_LOOPING, voice.looping);
        // A hair past each frame so that the conversion from seconds lands on it.
        if (voice.loopEnd) alSourced(source, AL_BUFFER_LOOP_END, (voice.loopEnd + 0.25) / rate_);
        if (voice.loopStart) alSourced(source, AL_BUFFER_LOOP_START, (voice.loopStart + 0.25) / rate_);
        alSourcei(source, AL_SOURCE_UNPANNED, voice.unpanned);
        alSource3f(source, AL_POSITION, voice.x, 0.0f, voice.z);
        alSourcef(source, AL_GAIN, voice.gain);
        alSourcef(source, AL_PITCH, pitch);
        if (voice.offset) alSourcef(source, AL_SAMPLE_OFFSET, float(voice.offset));
        alSourcePlay(source);
        sources_.push_back(source);
        voices_.push_back(voice);
        return source;
    }

    // Applies the voices' changes due after block b.
    void Change(int32_t b) {
        for (size_t i = 0; i < sources_.size(); ++i) {
            const Voice& v = voices_[i];
            if (b == 0 && v.gainAfterFirst >= 0) alSourcef(sources_[i], AL_GAIN, v.gainAfterFirst);
            if (b == 1 && !std::isnan(v.xAfterSecond)) alSource3f(sources_[i], AL_POSITION, v.xAfterSecond, 0, v.z);
            if (b == 1 && v.pitchAfterSecond > 0) alSourcef(sources_[i], AL_PITCH, v.pitchAfterSecond);
        }
    }

    // Every source's position and state, which the advance after each block sets.
    void HashPositions(ALCcontext* context, Hash& hash) const {
        for (const MixerSource* s = context->sourceHead; s; s = s->next) {
            const uint32_t fields[] = {s->sampleOffset, s->fraction, uint32_t(s->state), uint32_t(s->buffersProcessed),
                                       uint32_t(s->currentBuffer ? s->currentBuffer->id : 0)};
            hash.Bytes(fields, sizeof fields);
        }
    }

private:
    int32_t format_;
    int32_t rate_;
    std::vector<std::vector<uint8_t>> data_;
    std::vector<int32_t> sources_;
    std::vector<Voice> voices_;
};

// Mixes the blocks on the current device and answers the hash of every block's output and of the
// positions after every advance. `between` runs after each advance.
template <typename Between>
uint64_t MixBlocks(ALCdevice_struct* device, ALCcontext* context, VoiceSet& setup, Between&& between) {
    Hash hash;
    const int32_t channels = Mixer_FormatChannels(device->format);
    const int32_t bytes = Mixer_FormatBytesPerSample(device->format);
    for (int32_t b = 0; b < int32_t(std::size(kBlocks)); ++b) {
        std::vector<uint8_t> out(size_t(kBlocks[b]) * size_t(channels) * size_t(bytes), 0xA5);
        Mixer_MixBlock(device, out.data(), kBlocks[b]);
        if (bytes == 4) {
            hash.Floats(reinterpret_cast<const float*>(out.data()), out.size() / 4);
        } else {
            hash.Bytes(out.data(), out.size());
        }
        setup.Change(b);
        Mixer_Advance(device, kBlocks[b]);
        setup.HashPositions(context, hash);
        between(b);
    }
    return hash.value;
}

TEST_F(MixedSamples, EverySourceFormatRateAndPitchMixesAsRecorded) {
    struct Case {
        int32_t format;
        int32_t rate;
        float pitch;
        uint64_t hash;
    };
    const Case cases[] = {
        {AL_FORMAT_MONO8, 48000, 1.0f, 6523746580020249628ull},
        {AL_FORMAT_MONO8, 48000, 0.5f, 1057723264100950463ull},
        {AL_FORMAT_MONO8, 48000, 1.37f, 13471362653939053615ull},
        {AL_FORMAT_MONO8, 44100, 1.0f, 2793757423924051096ull},
        {AL_FORMAT_MONO8, 44100, 0.5f, 15005395185153326750ull},
        {AL_FORMAT_MONO8, 44100, 1.37f, 3048426169436598827ull},
        {AL_FORMAT_MONO16, 48000, 1.0f, 1945290947745324049ull},
        {AL_FORMAT_MONO16, 48000, 0.5f, 8237997371933042784ull},
        {AL_FORMAT_MONO16, 48000, 1.37f, 13381133463844732589ull},
        {AL_FORMAT_MONO16, 44100, 1.0f, 128252885316633579ull},
        {AL_FORMAT_MONO16, 44100, 0.5f, 1224965916845139727ull},
        {AL_FORMAT_MONO16, 44100, 1.37f, 15210967231917595979ull},
        {AL_FORMAT_MONO_FLOAT32, 48000, 1.0f, 5991227281578115057ull},
        {AL_FORMAT_MONO_FLOAT32, 48000, 0.5f, 10219644858382777022ull},
        {AL_FORMAT_MONO_FLOAT32, 48000, 1.37f, 16909215561107044804ull},
        {AL_FORMAT_MONO_FLOAT32, 44100, 1.0f, 13487016685996448356ull},
        {AL_FORMAT_MONO_FLOAT32, 44100, 0.5f, 1402400834510651958ull},
        {AL_FORMAT_MONO_FLOAT32, 44100, 1.37f, 16688788145061630327ull},
        {AL_FORMAT_STEREO8, 48000, 1.0f, 9855379052741809028ull},
        {AL_FORMAT_STEREO8, 48000, 0.5f, 7621116963229560268ull},
        {AL_FORMAT_STEREO8, 48000, 1.37f, 13321146220868596116ull},
        {AL_FORMAT_STEREO8, 44100, 1.0f, 16176772851057669955ull},
        {AL_FORMAT_STEREO8, 44100, 0.5f, 9014639992559740579ull},
        {AL_FORMAT_STEREO8, 44100, 1.37f, 2523229773223417245ull},
        {AL_FORMAT_STEREO16, 48000, 1.0f, 13622615349837712714ull},
        {AL_FORMAT_STEREO16, 48000, 0.5f, 10916891221049678280ull},
        {AL_FORMAT_STEREO16, 48000, 1.37f, 2320987447599900981ull},
        {AL_FORMAT_STEREO16, 44100, 1.0f, 16422496099209585997ull},
        {AL_FORMAT_STEREO16, 44100, 0.5f, 4593256835363269302ull},
        {AL_FORMAT_STEREO16, 44100, 1.37f, 18186821845738979736ull},
        {AL_FORMAT_STEREO_FLOAT32, 48000, 1.0f, 12519963078537017520ull},
        {AL_FORMAT_STEREO_FLOAT32, 48000, 0.5f, 10723469127097114401ull},
        {AL_FORMAT_STEREO_FLOAT32, 48000, 1.37f, 8751987325551628ull},
        {AL_FORMAT_STEREO_FLOAT32, 44100, 1.0f, 14178255801944547208ull},
        {AL_FORMAT_STEREO_FLOAT32, 44100, 0.5f, 3515983040413100908ull},
        {AL_FORMAT_STEREO_FLOAT32, 44100, 1.37f, 1653737449963533935ull},
    };
    for (const Case& c : cases) {
        Mixer_ResetTimes();
        UseDevice(AL_FORMAT_STEREO_FLOAT32);
        VoiceSet setup(c.format, c.rate);
        for (const Voice& voice : kVoices) setup.Add(voice, c.pitch);
        const uint64_t hash = MixBlocks(device_, context_, setup, [](int32_t) {});
        EXPECT_EQ(hash, c.hash) << std::hex << "format 0x" << c.format << std::dec << " at " << c.rate << " Hz, pitch "
                                << c.pitch;
    }
}

TEST_F(MixedSamples, DevicesAndChangesOfStepMixAsRecorded) {
    // Voices at the device rate that change pitch, move, start late or carry a fraction into pitch 1.
    constexpr Voice kSlowThenUnit = {1, -1, 0.7f, 3000, true, 0, 0, 0, 0, false, -1, NAN, 1.0f};
    constexpr Voice kMovingUnit = {-1, -3, 0.9f, 3000, true, 0, 0, 0, 0, false, 0.5f, 4, 0};
    struct Case {
        const char* name;
        int32_t device;
        int32_t format;
        float pitch;
        float doppler;     // the source's velocity towards the listener; 0: none
        bool lateStart;    // a third voice starts 5 ms after the first block
        float loudness;    // a gain that drives the output past full scale; 0: none
        uint64_t hash;
    };
    const Case cases[] = {
        {"16-bit output clamps", AL_FORMAT_STEREO16, AL_FORMAT_MONO16, 1.0f, 0, false, 3.5f, 4518758617093253307ull},
        {"8-bit output", AL_FORMAT_STEREO8, AL_FORMAT_STEREO16, 1.0f, 0, false, 0, 11666206716350171559ull},
        {"mono device", AL_FORMAT_MONO_FLOAT32, AL_FORMAT_STEREO16, 1.0f, 0, false, 0, 6598332642049911333ull},
        {"quad device", AL_FORMAT_QUAD32, AL_FORMAT_STEREO_FLOAT32, 1.0f, 0, false, 0, 10931417178684602522ull},
        {"5.1 device", AL_FORMAT_51CHN32, AL_FORMAT_MONO16, 1.37f, 0, false, 0, 13829796049534979618ull},
        {"6.1 device", AL_FORMAT_61CHN32, AL_FORMAT_STEREO16, 0.5f, 0, false, 0, 1903515028087626730ull},
        {"7.1 device", AL_FORMAT_71CHN16, AL_FORMAT_STEREO8, 1.0f, 0, false, 0, 9405288013435155335ull},
        {"pitch 1.37 then 1 keeps its fraction", AL_FORMAT_STEREO_FLOAT32, AL_FORMAT_MONO16, 1.37f, 0, false, 0,
         6302422640982150257ull},
        {"stereo pitch 1.37 then 1", AL_FORMAT_STEREO_FLOAT32, AL_FORMAT_STEREO_FLOAT32, 1.37f, 0, false, 0,
         3959981760677700430ull},
        {"doppler at pitch 1", AL_FORMAT_STEREO_FLOAT32, AL_FORMAT_MONO16, 1.0f, 20.0f, false, 0,
         1835189084547121467ull},
        {"a late start at pitch 1", AL_FORMAT_STEREO_FLOAT32, AL_FORMAT_MONO8, 1.0f, 0, true, 0,
         10425075478987120180ull},
        {"a late start at pitch 0.5", AL_FORMAT_STEREO16, AL_FORMAT_STEREO16, 0.5f, 0, true, 0, 5729352509847554575ull},
    };
    for (const Case& c : cases) {
        Mixer_ResetTimes();
        UseDevice(c.device);
        VoiceSet setup(c.format, 48000);
        const int32_t slow = setup.Add(kSlowThenUnit, c.pitch);
        const int32_t moving = setup.Add(kMovingUnit, 1.0f);
        if (c.doppler != 0) alSource3f(moving, AL_VELOCITY, 0.0f, 0.0f, c.doppler);
        if (c.loudness != 0) alSourcef(slow, AL_GAIN, c.loudness);
        if (c.loudness != 0) alSourcef(slow, AL_MAX_GAIN, c.loudness);
        const uint64_t hash = MixBlocks(device_, context_, setup, [&](int32_t b) {
            if (b != 0 || !c.lateStart) return;
            Mixer_SetTickTime(Mixer_GetLastMixTime() + 5000);
            setup.Add(kVoices[1], c.pitch);
        });
        EXPECT_EQ(hash, c.hash) << c.name;
    }
}

TEST_F(MixedSamples, ANonFiniteFloatSampleSpoilsItsNeighbourAsRecorded) {
    // Interpolation multiplies the next frame by the weight even when the weight is 0, so an
    // infinity spoils the frame before it too; a faster path must keep that.
    std::vector<float> samples(1200);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(int32_t(i * 37 % 401) - 200) * (1.0f / 256.0f);
    samples[100] = std::numeric_limits<float>::infinity();
    samples[700] = -std::numeric_limits<float>::infinity();
    struct Case {
        int32_t device;
        float pitch;
        uint64_t hash;
    };
    const Case cases[] = {
        {AL_FORMAT_STEREO_FLOAT32, 1.0f, 10154658052298414165ull},
        {AL_FORMAT_STEREO16, 1.0f, 15431374016512185277ull},
        {AL_FORMAT_STEREO_FLOAT32, 0.5f, 9932350168826959280ull},
    };
    for (const Case& c : cases) {
        Mixer_ResetTimes();
        UseDevice(c.device);
        VoiceSet setup(AL_FORMAT_MONO_FLOAT32, 48000);
        const int32_t source = PlaySource(samples.data(), int32_t(samples.size() * 4), AL_FORMAT_MONO_FLOAT32, 48000);
        alSourcef(source, AL_PITCH, c.pitch);
        const uint64_t hash = MixBlocks(device_, context_, setup, [](int32_t) {});
        EXPECT_EQ(hash, c.hash) << std::hex << "device 0x" << c.device << std::dec << ", pitch " << c.pitch;
    }
}

}  // namespace

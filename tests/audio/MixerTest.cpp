/*
 * Checks what the mixer writes and how playback positions move, on the AudioTest fixture's device
 * and context. MixFloats renders a block without moving the sources; Mixer_Advance then moves them
 * by the frame count it is given, so tests that check positions call both with the same count.
 * Other tests skip playback and call the step, pan and gain functions directly. Output is
 * interleaved, so on a stereo device the left sample of frame n is at index 2 * n.
 */
#include "AudioEventsSupport.h"
#include "AudioTestSupport.h"
#include "runtime/ReportCapture.h"

#include <cmath>
#include <numbers>

namespace {

using Mixing = AudioTest;

// Steps of 100 make neighbouring frames easy to tell apart in the float output. The cast would
// wrap from frame 328 on; the longest ramp here has 100 frames.
std::vector<int16_t> Ramp(int32_t frames) {
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) samples[size_t(i)] = int16_t(i * 100);
    return samples;
}

// A step is the source distance per output frame in fixed point, with 16384 for one frame. 44100 /
// 48000 * 16384 is 15052.8, which is cut to 15052. The upper bound is 1024 * 16384, or 1 << 24. A
// NaN pitch or a missing device rate gives 0 instead of an undefined conversion.
TEST_F(Mixing, StepsFollowPitchAndRatesWithinBounds) {
    struct Case {
        const char* name;
        float pitch;
        int32_t from;
        int32_t to;
        uint32_t step;
    };
    const Case cases[] = {
        {"44.1 kHz into 48 kHz", 1.0f, 44100, 48000, 15052},
        {"same rate", 1.0f, 48000, 48000, 16384},
        {"an octave up", 2.0f, 48000, 48000, 32768},
        {"an unbounded pitch is held at 1024 frames per frame", 1e30f, 48000, 48000, 1u << 24},
        {"NaN", NAN, 48000, 48000, 0},
        {"no device rate", 1.0f, 48000, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Mixer_Step(1.0f, c.pitch, c.from, c.to), c.step) << c.name;
}

TEST_F(Mixing, ALoopingSourceWrapsItsRegionByTheModuloRule) {
    // Device and buffer both run at 1000 Hz, so each output frame moves the source by one frame,
    // and mono output lets the index equal the frame.
    UseDevice(AL_FORMAT_MONO_FLOAT32, 1000);
    const std::vector<int16_t> samples = Ramp(100);
    const int32_t source = PlaySource(samples.data(), 200, AL_FORMAT_MONO16, 1000);
    alSourcei(source, AL_LOOPING, 1);
    alSourced(source, AL_BUFFER_LOOP_END, 0.050);
    alSourced(source, AL_BUFFER_LOOP_START, 0.040);
    alSourcef(source, AL_SAMPLE_OFFSET, 30.0f);
    const std::vector<float> out = MixFloats(25);
    // 30 + 25 is 55, five past the end at 50, which lands on 45. The next block reaches 70, twenty
    // past the end and exactly two turns of the ten-frame region, so it lands on 40.
    Mixer_Advance(device_, 25);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 45) << "55 wraps to 40 + 5";
    // Frames 30..49, then the loop start again.
    EXPECT_FLOAT_EQ(out[19], 49 * 100 / 32768.0f);
    EXPECT_FLOAT_EQ(out[20], 40 * 100 / 32768.0f);
    MixFloats(25);
    Mixer_Advance(device_, 25);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 40) << "70 wraps to 40 + (20 mod 10)";
}

// Three buffers of 10 frames run out inside a block of 50. The source must stop, rewind to offset
// 0 and post a single end event, however many blocks follow.
TEST_F(Mixing, AQueuedSourceEndingInsideABlockReportsItsEndOnce) {
    RecordedEnds ends;
    const std::vector<int16_t> samples = Ramp(10);
    int32_t buffers[3];
    alGenBuffers(3, buffers);
    for (const int32_t buffer : buffers) alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), 20, 48000);
    int32_t source = 0;
    alGenSources(1, &source);
    alSourceQueueBuffers(source, 3, buffers);
    alSourcei(source, AL_SOURCE_UNPANNED, 1);
    alSourcePlay(source);
    const int32_t table[1] = {source};
    EndOfPlayback_SetSourceTable(table, 1);
    EndOfPlayback().AddVoice(0, 400001, 7);

    const std::vector<float> out = MixFloats(50);
    // Frame 28 is the ninth frame of the third buffer, so its ramp value is 8 * 100.
    EXPECT_FLOAT_EQ(out[2 * 28], 8 * 100 / 32768.0f) << "the third buffer's frames";
    EXPECT_EQ(out[2 * 29], 0.0f) << "the frame written as the data ends is not counted; the rest is silent";
    Mixer_Advance(device_, 50);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 3);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(context_->sourceTail->sampleOffset, 0u);
    // A second block on the stopped source comes before Update, so an end reported again would
    // show up as a second event.
    MixFloats(50);
    Mixer_Advance(device_, 50);
    EndOfPlayback().Update();
    ASSERT_EQ(ends.Posted().size(), 1u);
    EXPECT_EQ(ends.Posted()[0].subtype, 80);
    EXPECT_EQ(ends.Posted()[0].soundId, 400001.0);
    EXPECT_EQ(ends.Posted()[0].assetId, 7.0);
    EXPECT_EQ(ends.Posted()[0].wasStopped, 0.0);
}

// Stereo doubles can be stored in a buffer, but the mixer has no function for them. The 64 bytes
// are 4 frames of 16 bytes: after the first block of 3 the source is still playing, so the second
// block logs again, and its advance passes the end.
TEST_F(Mixing, ASourceWithoutAMixFunctionIsLoggedEveryBlockAndStillAdvances) {
    ReportCapture capture;
    const double samples[8] = {};
    const int32_t source = PlaySource(samples, sizeof samples, AL_FORMAT_STEREO_DOUBLE_EXT, 48000);
    for (int32_t block = 0; block < 2; ++block) {
        MixFloats(3);
        Mixer_Advance(device_, 3);
    }
    int32_t logged = 0;
    for (const std::string& line : capture.Lines())
        logged += line == "no mixing function for 2 source channels 8 source bytes\n";
    EXPECT_EQ(logged, 2);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED) << "4 frames, advanced by 6";
}

// A source with the given position (relative to a listener at the origin looking down -z).
MixerSource SourceAt(float x, float y, float z) {
    MixerSource source;
    source.position[0] = x;
    source.position[1] = y;
    source.position[2] = z;
    return source;
}

TEST_F(Mixing, GainsPanByTheTableAndBlendInsideTheReferenceDistance) {
    // Straight ahead and straight behind split the signal evenly at equal power: cos(45 degrees)
    // is about 0.7071, so an E of 0.5 gives about 0.3536 on each side.
    const float diagonal = std::cos(std::numbers::pi_v<float> / 4.0f);
    struct Case {
        const char* name;
        float x, z;
        float left, right;
    };
    // Two units away with reference distance 1: E = 0.5.
    const Case cases[] = {
        {"ahead, row 0", 0, -2, 0.5f * diagonal, 0.5f * diagonal},
        {"right, row 128", 2, 0, 0.0f, 0.5f},
        {"behind, row 256", 0, 2, 0.5f * diagonal, 0.5f * diagonal},
        {"left, row 384", -2, 0, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        MixerSource source = SourceAt(c.x, 0, c.z);
        float gains[9];
        Mixer_ComputeSourceGains(&source, context_, device_, 1.0f, gains);
        EXPECT_NEAR(gains[0], c.left, 1e-6) << c.name;
        EXPECT_NEAR(gains[1], c.right, 1e-6) << c.name;
    }
    // The index counts a full turn in 512 steps, so each quarter turn adds 128. Infinite input
    // falls back to 0.
    EXPECT_EQ(Mixer_PanIndex(1, 0), 0);
    EXPECT_EQ(Mixer_PanIndex(0, 1), 128);
    EXPECT_EQ(Mixer_PanIndex(-1, 0), 256);
    EXPECT_EQ(Mixer_PanIndex(0, -1), 384);
    EXPECT_EQ(Mixer_PanIndex(INFINITY, INFINITY), 0);

    UseDevice(AL_FORMAT_51CHN32);
    MixerSource atListener = SourceAt(0, 0, 0);
    // Distance and reference distance are both 0 here, and the gains must still be finite. The
    // five other speakers get 1 / sqrt(6), about 0.408, while the LFE gets the full 1.0.
    atListener.referenceDistance = 0.0f;
    float gains[9];
    Mixer_ComputeSourceGains(&atListener, context_, device_, 1.0f, gains);
    for (int32_t i = 0; i < 6; ++i) {
        const float expected = device_->channelOrder[i] == SPEAKER_LFE ? 1.0f : 1.0f / std::sqrt(6.0f);
        EXPECT_FLOAT_EQ(gains[i], expected) << "position " << i;
    }
    MixerSource right = SourceAt(2, 0, 0);
    Mixer_ComputeSourceGains(&right, context_, device_, 1.0f, gains);
    EXPECT_EQ(gains[3], 0.5f) << "LFE takes E from a mono source wherever it is";
}

TEST_F(Mixing, DistanceModelsAttenuateByTheirRules) {
    struct Case {
        const char* name;
        int32_t model;
        float distance;
        float gain;
    };
    // Reference distance 1, max distance 10, rolloff 1.
    const Case cases[] = {
        {"fade at the max distance", AL_INVERSE_DISTANCE_FADE, 10.0f, 0.0f},
        {"fade at the reference distance", AL_INVERSE_DISTANCE_FADE, 1.0f, 1.0f},
        {"exponent fade at the max distance", AL_EXPONENT_DISTANCE_FADE, 10.0f, 0.0f},
        {"inverse", AL_INVERSE_DISTANCE, 4.0f, 0.25f},
        {"inverse clamped beyond the max", AL_INVERSE_DISTANCE_CLAMPED, 40.0f, 0.1f},
        {"linear halfway", AL_LINEAR_DISTANCE, 5.5f, 0.5f},
        {"exponent", AL_EXPONENT_DISTANCE, 2.0f, 0.5f},
        {"none", AL_NONE, 100.0f, 1.0f},
    };
    for (const Case& c : cases) {
        MixerSource source = SourceAt(0, 0, -c.distance);
        source.maxDistance = 10.0f;
        source.distanceModel = c.model;
        // Without panning, gains[0] is the bare attenuation, with no speaker split to divide out.
        source.unpanned = 1;
        float gains[9];
        Mixer_ComputeSourceGains(&source, context_, device_, 1.0f, gains);
        EXPECT_NEAR(gains[0], c.gain, 1e-6) << c.name;
    }
}

TEST_F(Mixing, SixteenBitOutputClampsAndTruncates) {
    UseDevice(AL_FORMAT_MONO16);
    // The last value scales to about -0.66 and must become 0: rounding or flooring would give -1.
    const float samples[4] = {1.5f, -1.5f, 0.5f, -0.00002f};
    PlaySource(samples, sizeof samples, AL_FORMAT_MONO_FLOAT32, 48000);
    // Filled with 1 so that a sample left unwritten differs from the expected 0.
    std::vector<int16_t> out(4, 1);
    Mixer_MixBlock(device_, out.data(), 4);
    EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 16384, 0}));
}

// The first block sets the time that the start is measured from. At 48 kHz, 240 frames last 5 ms,
// which matches the 5000 ticks added, so the next block holds 240 silent frames and then the
// sound. Only the 240 frames really played count towards the offset.
TEST_F(Mixing, APlayStartedAfterTheLastBlockBeginsThatLateInTheNextOne) {
    MixFloats(480);
    const int64_t lastBlock = Mixer_GetLastMixTime();
    Mixer_SetTickTime(lastBlock + 5000);
    const std::vector<int16_t> level(48000, 1000);
    const int32_t source = PlaySource(level.data(), 96000, AL_FORMAT_MONO16, 48000);
    const std::vector<float> out = MixFloats(480);
    EXPECT_EQ(out[2 * 239], 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 240], 1000.0f / 32768.0f);
    Mixer_Advance(device_, 480);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 240);
}

TEST_F(Mixing, TheMixLogKeepsItsOwnCopyOfTheLastBlock) {
    const std::vector<int16_t> level(480, 3000);
    PlaySource(level.data(), 960, AL_FORMAT_MONO16, 48000);
    std::vector<float> out = MixFloats(100);
    ASSERT_EQ(Mixer_MixLogCount(), 1);
    const MixLogRecord record = Mixer_MixLogRecords()[0];
    EXPECT_NE(record.output, out.data());
    EXPECT_EQ(record.frames, 100);
    EXPECT_EQ(record.channels, 2);
    EXPECT_EQ(record.bytesPerSample, 4);
    // The caller's buffer is wiped before the copy is taken, so the samples can only come from the
    // log's own storage. The size is 100 frames * 2 channels * 4 bytes, or 800.
    std::fill(out.begin(), out.end(), 0.0f);
    std::vector<float> copy(200);
    EXPECT_EQ(Mixer_CopyLastBlock(copy.data(), copy.size() * sizeof(float), nullptr), 800u);
    EXPECT_FLOAT_EQ(copy[150], 3000.0f / 32768.0f);
    // Advancing empties the log, so records have to be read between the mix and the advance.
    Mixer_Advance(device_, 100);
    EXPECT_EQ(Mixer_MixLogCount(), 0);
}

TEST_F(Mixing, WithoutTheBusGraphNothingIsWritten) {
    AudioBusManager_Destroy();
    std::vector<float> out = MixFloats(10);
    // -99 is the value MixFloats leaves in the samples the mixer did not write; silence would read
    // 0 instead.
    for (const float sample : out) EXPECT_EQ(sample, -99.0f);
    // The bus manager is reached without a handle, so the destroy above would outlast this test if
    // the graph were not created again.
    AudioBusManager_Create();
    Keep(MainBus());
}

}  // namespace

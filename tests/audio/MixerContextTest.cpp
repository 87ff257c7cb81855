/*
 * Exercises the AL-style calls for sources, buffers, the listener and the error slot on the
 * context that the AudioTest fixture provides. A test makes buffers and sources through the small
 * helpers, changes them, then reads the outcome through the getters or straight from context_.
 * Refusals show up in alGetError, which returns the last error and clears it, so it is read right
 * after the call under test. Several tests are tables whose rows run in order on one object, so a
 * row can depend on what earlier rows stored.
 */
#include "AudioTestSupport.h"

#include <cfloat>

namespace {

using MixerContext = AudioTest;

// 16-bit mono frames, counting up, so that offsets can be read back from the samples.
std::vector<int16_t> Ramp(int32_t frames) {
    // The cast to int16_t would wrap past frame 32767; the longest ramp used here has 4800 frames.
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) samples[size_t(i)] = int16_t(i);
    return samples;
}

// The size goes in as bytes, two per mono sample, so 1000 frames become 2000 bytes. Tests that
// work in seconds pass a frequency of 1000, which makes one millisecond exactly one frame.
int32_t NewBuffer(const std::vector<int16_t>& samples, int32_t frequency = 48000) {
    int32_t id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, AL_FORMAT_MONO16, samples.data(), int32_t(samples.size() * 2), frequency);
    return id;
}

// The id need not be new: a deleted source is handed out again before the id counter moves on.
int32_t NewSource() {
    int32_t id = 0;
    alGenSources(1, &id);
    return id;
}

// The value starts at -1, which no test here expects, so a call that writes nothing cannot pass
// for a stored value.
float SourceFloat(int32_t source, int32_t param) {
    float value = -1.0f;
    alGetSourcef(source, param, &value);
    return value;
}

// Deleting puts a source out of reach by id but does not reset it. The next alGenSources hands the
// same record back, still playing, with its buffer and offset, so code that wants a default source
// after a delete has to set it up itself.
TEST_F(MixerContext, ADeletedSourceComesBackWithItsIdStateBufferAndOffset) {
    const std::vector<int16_t> samples = Ramp(1000);
    const int32_t buffer = NewBuffer(samples);
    const int32_t first = NewSource();
    const int32_t second = NewSource();
    alSourcei(second, AL_BUFFER, buffer);
    alSourcePlay(second);
    alSourcef(second, AL_SAMPLE_OFFSET, 300.0f);
    alDeleteSources(1, &second);
    EXPECT_EQ(SourceInt(second, AL_SOURCE_STATE), -1) << "a deleted source is not found";
    // The failed read above raised this error; reading it here also clears the slot.
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);

    const int32_t again = NewSource();
    EXPECT_EQ(again, second);
    EXPECT_EQ(SourceInt(again, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(again, AL_BUFFER), 1);
    EXPECT_EQ(SourceInt(again, AL_SAMPLE_OFFSET), 300);
    // If first is n, second is n + 1 and the reused source is n + 1 again, so the next new id is n
    // + 2.
    EXPECT_EQ(NewSource(), first + 2) << "with the free list empty, ids continue from the counter";
}

TEST_F(MixerContext, SourceSettersAcceptTheirRangesAndRefuseTheRest) {
    const int32_t source = NewSource();
    struct Case {
        const char* name;
        int32_t param;
        float value;
        int32_t error;
        float stored;
    };
    // All rows act on the same source, and the last column is what reads back after the row. A
    // refused value must leave the earlier one: pitch -1 and NaN still read the 0.001 stored by
    // the first row, and 361 degrees still reads 360. Where no earlier row set the parameter, as
    // with max gain, the column holds the default.
    const Case cases[] = {
        {"pitch 0 is held at 0.001", AL_PITCH, 0.0f, AL_NO_ERROR, 0.001f},
        {"negative pitch", AL_PITCH, -1.0f, AL_INVALID_VALUE, 0.001f},
        {"NaN pitch", AL_PITCH, NAN, AL_INVALID_VALUE, 0.001f},
        {"cone angle 360", AL_CONE_INNER_ANGLE, 360.0f, AL_NO_ERROR, 360.0f},
        {"cone angle above 360", AL_CONE_INNER_ANGLE, 361.0f, AL_INVALID_VALUE, 360.0f},
        {"max gain above 1", AL_MAX_GAIN, 1.5f, AL_INVALID_VALUE, 1.0f},
        {"min gain", AL_MIN_GAIN, 0.25f, AL_NO_ERROR, 0.25f},
        {"reference distance", AL_REFERENCE_DISTANCE, 7.0f, AL_NO_ERROR, 7.0f},
        {"negative rolloff", AL_ROLLOFF_FACTOR, -0.5f, AL_INVALID_VALUE, 1.0f},
        {"doppler factor above 1", AL_DOPPLER_FACTOR, 2.0f, AL_INVALID_VALUE, 1.0f},
        {"unknown parameter", 0x1234, 1.0f, AL_INVALID_ENUM, 0.0f},
    };
    for (const Case& c : cases) {
        alSourcef(source, c.param, c.value);
        EXPECT_EQ(alGetError(), c.error) << c.name;
        // An unknown parameter has no stored value to compare, so only its error is checked.
        if (c.error != AL_INVALID_ENUM) {
            EXPECT_EQ(SourceFloat(source, c.param), c.stored) << c.name;
        }
    }
    alGetError();
    // The default max distance is too large for an int32_t, and the integer getter must still give
    // a defined result for it.
    EXPECT_EQ(SourceInt(source, AL_MAX_DISTANCE), INT32_MIN) << "the largest float truncates by the safe rule";
}

// A new gain waits until a block is mixed, and the getter reports the one in use by the mixer.
// Setting 0.5 therefore still reads 1.0 until MixFloats has run, even for a block of only 16
// frames.
TEST_F(MixerContext, GainReadsTheMixedValueUntilTheSourceIsMixed) {
    const std::vector<int16_t> samples = Ramp(4800);
    const int32_t source = PlaySource(samples.data(), 9600, AL_FORMAT_MONO16, 48000);
    alSourcef(source, AL_GAIN, 0.5f);
    EXPECT_EQ(SourceFloat(source, AL_GAIN), 1.0f);
    MixFloats(16);
    EXPECT_EQ(SourceFloat(source, AL_GAIN), 0.5f);
}

TEST_F(MixerContext, BufferReadsOneNotTheIdAndOnlyChangesWhileStopped) {
    const std::vector<int16_t> samples = Ramp(100);
    // This extra buffer gives the one under test a later id, so the 1 read below is less easily
    // mistaken for the id itself.
    NewBuffer(samples);
    const int32_t buffer = NewBuffer(samples);
    const int32_t source = NewSource();
    alSourcei(source, AL_BUFFER, buffer);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 1);
    alSourcePlay(source);
    // Detaching is refused while the source plays, and the buffer stays attached.
    alSourcei(source, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 1);
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 999);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 0) << "an id that names no buffer leaves none";
}

// Covers the queue from filling to partial removal. Buffers leave from the head in the order they
// were queued, and only as many as are counted as processed.
TEST_F(MixerContext, UnqueueingNeedsProcessedBuffersAndStopProcessesTheWholeQueue) {
    const std::vector<int16_t> samples = Ramp(100);
    const int32_t buffers[3] = {NewBuffer(samples), NewBuffer(samples), NewBuffer(samples)};
    const int32_t source = NewSource();
    alSourceQueueBuffers(source, 3, buffers);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 3);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 1) << "the queue head becomes current";

    int32_t out[3] = {};
    // Nothing has been played, so no buffer is processed; the request fails as a whole and the
    // queue keeps its three entries.
    alSourceUnqueueBuffers(source, 1, out);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 3);

    // Stopping marks the whole queue as processed even though this source was never started.
    alSourceStop(source);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 3);
    alSourceUnqueueBuffers(source, 2, out);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(out[0], buffers[0]);
    EXPECT_EQ(out[1], buffers[1]);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 1);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 0) << "the current buffer left with the queue head";
}

// A buffer can hold one queue place in total, across all sources. The second entry of the array is
// dropped, leaving a count of 1, and the other source gets nothing.
TEST_F(MixerContext, ABufferIsQueuedOnceSoNoQueueLoopsIntoItself) {
    const std::vector<int16_t> samples = Ramp(100);
    const int32_t buffer = NewBuffer(samples);
    const int32_t twice[2] = {buffer, buffer};
    const int32_t source = NewSource();
    const int32_t other = NewSource();
    alSourceQueueBuffers(source, 2, twice);
    alSourceQueueBuffers(other, 1, &buffer);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(SourceInt(other, AL_BUFFERS_QUEUED), 0);
}

TEST_F(MixerContext, BufferDataRefusesUnmixableFormatsAndPartialFrames) {
    const std::vector<int16_t> samples = Ramp(8);
    const int32_t buffer = NewBuffer(samples);
    struct Case {
        const char* name;
        int32_t id;
        int32_t format;
        int32_t size;
        int32_t frequency;
        int32_t error;
    };
    // A stereo16 frame is 4 bytes, so 6 bytes would be one and a half frames. The ramp holds 16
    // bytes, the largest size any row passes. The accepted row comes last because the AL_BITS
    // check below reads the format it stored: 64 bits per double.
    const Case cases[] = {
        {"quad is no buffer format", buffer, AL_FORMAT_QUAD16, 8, 44100, AL_INVALID_ENUM},
        {"6 bytes are no whole stereo16 frames", buffer, AL_FORMAT_STEREO16, 6, 44100, AL_INVALID_VALUE},
        {"size 0", buffer, AL_FORMAT_MONO16, 0, 44100, AL_INVALID_VALUE},
        {"no such buffer", 999, AL_FORMAT_MONO16, 8, 44100, AL_INVALID_VALUE},
        {"rate 0 would never end", buffer, AL_FORMAT_MONO16, 8, 0, AL_INVALID_VALUE},
        {"double formats are stored", buffer, AL_FORMAT_STEREO_DOUBLE_EXT, 16, 44100, AL_NO_ERROR},
    };
    for (const Case& c : cases) {
        alBufferData(c.id, c.format, samples.data(), c.size, c.frequency);
        EXPECT_EQ(alGetError(), c.error) << c.name;
    }
    int32_t value = 0;
    alGetBufferi(buffer, AL_BITS, &value);
    EXPECT_EQ(value, 64);
    // A null destination is an invalid value, while an unknown id is an invalid name here, unlike
    // in alBufferData, which reports an invalid value for it.
    alGetBufferi(buffer, AL_FREQUENCY, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alGetBufferi(999, AL_SIZE, &value);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
}

TEST_F(MixerContext, LoopRegionFollowsTheEndAndStartRules) {
    const std::vector<int16_t> samples = Ramp(1000);
    const int32_t buffer = NewBuffer(samples, 1000);
    const int32_t source = NewSource();
    alSourcei(source, AL_BUFFER, buffer);
    // The test makes a single buffer, so the tail of the context's list is that buffer. The loop
    // points are set through the source but stored in the buffer record.
    const MixerBuffer* record = context_->bufferTail;
    struct Step {
        const char* name;
        int32_t param;
        double seconds;
        uint32_t start;
        uint32_t end;
    };
    // At 1000 Hz a second is 1000 frames, and each row starts from the region the row before left.
    // Start 0.9 s asks for frame 900 but the end is 500, so it becomes 499; the end at 0.1 s asks
    // for 100, below that start, so it becomes 500. The start stays below the end throughout.
    const Step steps[] = {
        {"end at 0.5 s", AL_BUFFER_LOOP_END, 0.5, 0, 500},
        {"start beyond the end is held at end - 1", AL_BUFFER_LOOP_START, 0.9, 499, 500},
        {"an end before the start goes just past the start", AL_BUFFER_LOOP_END, 0.1, 499, 500},
        {"end 0 is the whole length", AL_BUFFER_LOOP_END, 0.0, 499, 1000},
        {"a negative start counts as larger than every limit", AL_BUFFER_LOOP_START, -1.0, 999, 1000},
        {"start 0.2 s", AL_BUFFER_LOOP_START, 0.2, 200, 1000},
        {"an end past the buffer is its length", AL_BUFFER_LOOP_END, 5.0, 200, 1000},
    };
    for (const Step& step : steps) {
        alSourced(source, step.param, step.seconds);
        EXPECT_EQ(record->loopStart, step.start) << step.name;
        EXPECT_EQ(record->loopEnd, step.end) << step.name;
    }
}

TEST_F(MixerContext, OffsetsAreClampedToTheBufferAndReadOnlyWhilePlaying) {
    const std::vector<int16_t> samples = Ramp(1000);
    const int32_t buffer = NewBuffer(samples, 1000);
    const int32_t source = NewSource();
    alSourcei(source, AL_BUFFER, buffer);
    // The oversized offset is clamped to the 1000 frames of the buffer and kept while the source
    // is idle; starting playback makes it readable.
    alSourcef(source, AL_SEC_OFFSET, 1e9f);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 0) << "not playing: reads 0";
    alSourcePlay(source);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 1000);
    alSourcef(source, AL_SEC_OFFSET, 0.25f);
    EXPECT_EQ(SourceFloat(source, AL_SEC_OFFSET), 0.25f);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 250);
}

// There is one error slot, so the invalid value from the pitch call is lost once the unknown
// parameter overwrites it.
TEST_F(MixerContext, TheLastErrorIsReadOnceAndALaterErrorReplacesIt) {
    const int32_t source = NewSource();
    alSourcef(source, AL_PITCH, -1.0f);
    alSourcef(source, 0x7777, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(MixerContext, ABufferInUseIsNotDeleted) {
    const std::vector<int16_t> samples = Ramp(100);
    const int32_t current = NewBuffer(samples);
    const int32_t queued[2] = {NewBuffer(samples), NewBuffer(samples)};
    const int32_t free = NewBuffer(samples);
    const int32_t playing = NewSource();
    alSourcei(playing, AL_BUFFER, current);
    const int32_t deleted = NewSource();
    // The queue head becomes current, so queued[1] is the entry that is held by the queue alone.
    // Deleting the source does not release it.
    alSourceQueueBuffers(deleted, 2, queued);
    alDeleteSources(1, &deleted);

    struct Case {
        const char* name;
        int32_t buffer;
        int32_t error;
    };
    const Case cases[] = {
        {"current on a live source", current, AL_INVALID_OPERATION},
        {"queued, not current, on a deleted source", queued[1], AL_INVALID_OPERATION},
        {"used by nobody", free, AL_NO_ERROR},
    };
    for (const Case& c : cases) {
        alDeleteBuffers(1, &c.buffer);
        EXPECT_EQ(alGetError(), c.error) << c.name;
        EXPECT_EQ(alIsBuffer(c.buffer), c.error != AL_NO_ERROR) << c.name;
    }
    // The table has already deleted free, so this pair is a stale id followed by a buffer in use;
    // the error read afterwards is the one for the buffer in use.
    const int32_t both[2] = {free, current};
    alDeleteBuffers(2, both);
    EXPECT_EQ(alGetError(), AL_INVALID_OPERATION);
}

TEST_F(MixerContext, ListenerAndDistanceModelCallsCheckTheirValues) {
    alListenerf(AL_GAIN, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // Orientation takes six floats, so the three-value call refuses it. In the array below the
    // first three are the forward vector and the last three the up vector.
    alListener3f(AL_ORIENTATION, 0, 0, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    const float orientation[6] = {1, 0, 0, 0, 0, 1};
    alListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(context_->listenerAt[0], 1.0f);
    EXPECT_EQ(context_->listenerUp[2], 1.0f);
    alDistanceModel(AL_EXPONENT_DISTANCE_FADE);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // A refused model must leave the one set before it in place.
    alDistanceModel(0xD009);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(context_->distanceModel, AL_EXPONENT_DISTANCE_FADE);
}

}  // namespace

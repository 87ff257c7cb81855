/*
 * Checks sounds made from script buffers, the play queues that string such buffers together, and
 * streams read from files. A buffer sound copies its range into a mixer buffer and holds the
 * script buffer through inUseCount until it is freed. A queue wraps what it is given in buffer
 * sounds, plays them on one voice and hands the buffers back through playback events, with
 * queue_shutdown telling played buffers from those returned by a stop or a free. Streams are
 * looked up under the game directory, and destroying one only hides it until a later tick removes
 * the record. The tests watch the tables, hold counts and events for anything left behind.
 */
#include "ScriptSoundsSupport.h"

#include "audio/buffers/BufferSound.h"
#include "audio/buffers/PlayQueue.h"
#include "audio/ogg/OggAudio.h"
#include "audio/ogg/OggChannel.h"
#include "audio/properties/SoundProperties.h"
#include "audio/streams/Stream.h"
#include "data/files/SavePaths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using BufferSounds = ScriptSoundsTest;
using PlayQueues = ScriptSoundsTest;

// Seconds are bytes / (bytes per sample * channels) / rate, with the rate held between 8000 and
// 48000. The first case has 4 bytes a frame, so 4000 bytes are 1000 frames, or 0.125 s at 8000 Hz.
// The second asks for 4000 Hz, gets 8000 and lasts 0.5 s instead of 1. The third drops from 96000
// to 48000: 2400 frames, 0.05 s. A 3D sound is laid out as mono.
TEST_F(BufferSounds, LengthFollowsFormatLayoutAndTheClampedRate) {
    StartWithSounds(1);
    struct Case {
        int32_t format, rate, channels;
        size_t bytes;
        double seconds;
        int32_t mixerRate, mixerFormat;
    };
    const Case cases[] = {
        {kAudioFormatS16, 8000, kAudioStereo, 4000, 0.125, 8000, AL_FORMAT_STEREO16},
        {kAudioFormatU8, 4000, kAudioMono, 4000, 0.5, 8000, AL_FORMAT_MONO8},
        {kAudioFormatU8, 96000, kAudioStereo, 4800, 0.05, 48000, AL_FORMAT_STEREO8},
        {kAudioFormatS16, 16000, kAudio3D, 3200, 0.1, 16000, AL_FORMAT_MONO16},
    };
    for (const Case& c : cases) {
        const int32_t buffer = MakeBuffer(Ramp(c.bytes));
        const int32_t id = Audio_CreateBufferSound(buffer, c.format, c.rate, 0, 0, c.channels);
        ASSERT_GE(id, kBufferSoundIdBase) << c.seconds;
        EXPECT_NEAR(Audio_GetSoundLength(id), c.seconds, 1e-6);
        const MixerBuffer* mixer = MixerBufferOf(Audio_GetSound(id)->mixerBuffer);
        ASSERT_NE(mixer, nullptr);
        EXPECT_EQ(mixer->frequency, c.mixerRate);
        EXPECT_EQ(mixer->format, c.mixerFormat);
    }
}

TEST_F(BufferSounds, TheRangeCoversTheUsedBytesFromTheOffset) {
    StartWithSounds(1);
    const std::vector<uint8_t> bytes = Ramp(1000);
    const int32_t buffer = MakeBuffer(bytes);
    struct Case {
        int64_t offset, length;
        size_t from, size;
    };
    // A length of 0 means the rest of the buffer, so offset 100 gives 900 bytes, and a negative
    // offset counts as 0. The last case is the smallest range at the very end, one byte at 999.
    const Case cases[] = {{100, 0, 100, 900}, {-50, 0, 0, 1000}, {10, 20, 10, 20}, {999, 1, 999, 1}};
    for (const Case& c : cases) {
        const int32_t id = Audio_CreateBufferSound(buffer, kAudioFormatU8, 8000, c.offset, c.length, kAudioMono);
        ASSERT_GE(id, 0) << c.offset;
        const MixerBuffer* mixer = MixerBufferOf(Audio_GetSound(id)->mixerBuffer);
        ASSERT_EQ(mixer->size, int32_t(c.size));
        EXPECT_EQ(std::memcmp(mixer->data, bytes.data() + c.from, c.size), 0) << c.offset;
    }
    // One hold for each of the four sounds, none of which has been freed.
    EXPECT_EQ(Buffer_Get(buffer)->inUseCount, 4);
}

TEST_F(BufferSounds, BadBuffersAndRangesAreRefused) {
    StartWithSounds(1);
    const int32_t fixed = MakeBuffer(Ramp(1000));
    const int32_t grow = MakeBuffer(Ramp(1000), buffer_grow);
    // Nothing is written to this buffer, so it counts as empty although it was created with 64
    // bytes.
    const int32_t empty = Buffer_Create(64, buffer_fixed, 1);
    const int32_t odd = MakeBuffer(Ramp(999));
    struct Case {
        int32_t buffer, format;
        int64_t offset, length;
        int32_t channels;
        const char* line;
    };
    // The ranges probe the edges: 900 + 101 is one byte past 1000, and offset 1000 leaves nothing
    // to play. The two huge cases need 64-bit arithmetic, since cut to 32 bits the offset 1 << 40
    // becomes 0 and the sum 8 + 4294967292 becomes 4, and both would seem to fit. The odd buffer
    // has 999 bytes, which is no whole number of 16-bit samples.
    const Case cases[] = {
        {fixed, 2, 0, 0, kAudioMono, "unsupported format (use buffer_u8,buffer_s16)"},
        {fixed, kAudioFormatU8, 0, 0, 3, "channels should be audio_mono, audio_stereo, or audio_3d"},
        {77, kAudioFormatU8, 0, 0, kAudioMono, "audio_create_buffer_sound: Invalid buffer id: 77"},
        {grow, kAudioFormatU8, 0, 0, kAudioMono, "unsupported buffer type (buffer_grow)"},
        {empty, kAudioFormatU8, 0, 0, kAudioMono, "not queueing data, buffer 2 is empty"},
        {fixed, kAudioFormatU8, 900, 101, kAudioMono, "not enough data in buffer to create sound with offset 900 length 101"},
        {fixed, kAudioFormatU8, 0, -1, kAudioMono, "with offset 0 length -1"},
        {fixed, kAudioFormatU8, 1000, 0, kAudioMono, "with offset 1000 length 0"},
        {fixed, kAudioFormatU8, int64_t(1) << 40, 8, kAudioMono, "with offset 1099511627776 length 8"},
        {fixed, kAudioFormatU8, 8, (int64_t(1) << 32) - 4, kAudioMono, "with offset 8 length 4294967292"},
        {odd, kAudioFormatS16, 0, 0, kAudioMono, "can't create buffer from this data"},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        EXPECT_EQ(Audio_CreateBufferSound(c.buffer, c.format, 8000, c.offset, c.length, c.channels), -1) << c.line;
        EXPECT_TRUE(Logged(capture, c.line)) << c.line;
    }
    // A refusal must leave neither a record in the table nor a hold on the buffer, which could
    // then never be deleted.
    for (int64_t i = 0; i < BufferSoundTable.count; ++i) EXPECT_EQ(BufferSoundTable.items[i], nullptr);
    EXPECT_EQ(Buffer_Get(fixed)->inUseCount, 0);
}

// The sound plays a copy: the script buffer may be resized or rewritten while its voice plays, and
// it cannot be deleted until the sound goes.
TEST_F(BufferSounds, AHeldBufferChangesNothingUnderAPlayingSound) {
    StartWithSounds(1);
    const std::vector<uint8_t> bytes = Ramp(8000);
    const int32_t buffer = MakeBuffer(bytes);
    const int32_t id = Audio_CreateBufferSound(buffer, kAudioFormatU8, 8000, 0, 0, kAudioMono);
    const int32_t voiceId = PlayPlain(id, 1.0f, true);
    ASSERT_GT(voiceId, kVoiceIdBase);
    // A positive result means the buffer was kept; 0, as seen after the sound is freed, means it
    // was deleted.
    EXPECT_GT(Buffer_DeleteUnlessInUse(buffer), 0) << "buffer_delete refuses a held buffer";
    // Shrinks the script buffer from 8000 bytes to 16 and overwrites those. The comparison below
    // covers the full 8000, so it would fail if the mixer still read from the script's memory.
    ASSERT_TRUE(Buffer_Get(buffer)->ResizeExactly(16));
    Buffer_WriteArray(buffer, Ramp(16).data(), 16);
    const MixerBuffer* mixer = MixerBufferOf(Audio_GetSound(id)->mixerBuffer);
    EXPECT_EQ(std::memcmp(mixer->data, bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(Audio_IsPlaying(voiceId));

    EXPECT_EQ(Audio_FreeBufferSound(id), 1);
    EXPECT_FALSE(Audio_IsPlaying(voiceId)) << "its voices stop at once";
    EXPECT_EQ(Audio_GetSound(id), nullptr);
    EXPECT_EQ(Buffer_Get(buffer)->inUseCount, 0);
    EXPECT_EQ(Buffer_DeleteUnlessInUse(buffer), 0);
    // Freeing returns 0 for an id already freed, for an empty slot and for an id just below the
    // buffer sound range.
    for (const int32_t missing : {id, kBufferSoundIdBase + 5, kBufferSoundIdBase - 1}) EXPECT_EQ(Audio_FreeBufferSound(missing), 0);
}

// The first sound makes the table 16 long. After the first is freed while the second lives, the
// next sound takes the freed slot 0 and not one of the empty slots after the second. An id is
// therefore reused, and one kept after its sound was freed may name another sound.
TEST_F(BufferSounds, SlotsAreReusedAndTheTableGrowsBySixteen) {
    StartWithSounds(1);
    const int32_t buffer = MakeBuffer(Ramp(100));
    const int32_t first = Audio_CreateBufferSound(buffer, kAudioFormatU8, 8000, 0, 0, kAudioMono);
    EXPECT_EQ(first, kBufferSoundIdBase);
    EXPECT_EQ(BufferSoundTable.count, 16);
    const int32_t second = Audio_CreateBufferSound(buffer, kAudioFormatU8, 8000, 0, 0, kAudioMono);
    Audio_FreeBufferSound(first);
    EXPECT_EQ(Audio_CreateBufferSound(buffer, kAudioFormatU8, 8000, 0, 0, kAudioMono), first);
    EXPECT_EQ(second, kBufferSoundIdBase + 1);
}

TEST_F(PlayQueues, PlayedBuffersComeBackInOrderAndAFreedQueueHandsBackTheRest) {
    StartWithSounds(1);
    ReportCapture capture;
    const int32_t queue = Audio_CreatePlayQueue(kAudioFormatU8, 8000, kAudioMono);
    ASSERT_EQ(queue, kPlayQueueIdBase);
    EXPECT_TRUE(Logged(capture, "create queue 200000"));
    std::vector<int32_t> buffers;
    int32_t voiceId = -1;
    // Queueing returns a voice id before the queue has been told to play. The first call's id is
    // kept, and the later calls must return the same one.
    for (int32_t i = 0; i < 3; ++i) {
        buffers.push_back(MakeBuffer(Ramp(400)));  // 50 ms each
        const int32_t queued = Audio_QueueBufferSound(queue, buffers.back(), 0, 0);
        ASSERT_GT(queued, kVoiceIdBase);
        if (voiceId < 0) voiceId = queued;
        EXPECT_EQ(queued, voiceId) << "every buffer goes to the queue's one voice";
    }
    EXPECT_TRUE(EventsOf(ASYNC_EVENT_AUDIO_PLAYBACK).empty()) << "nothing comes back before it plays";
    ASSERT_GT(PlayPlain(queue, 10.0f), kVoiceIdBase);
    ASSERT_TRUE(TickUntil([&] { return EventsOf(ASYNC_EVENT_AUDIO_PLAYBACK).size() >= 3; }));
    const auto played = EventsOf(ASYNC_EVENT_AUDIO_PLAYBACK);
    ASSERT_EQ(played.size(), 3u);
    // The events come in the order of queueing. Their queue_shutdown is 0 because these buffers
    // were played to the end, and by then their holds are gone, so the script may reuse or delete
    // them.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(played[i].numbers.at("queue_id"), queue);
        EXPECT_EQ(played[i].numbers.at("buffer_id"), buffers[i]);
        EXPECT_EQ(played[i].numbers.at("queue_shutdown"), 0.0);
        EXPECT_EQ(Buffer_Get(buffers[i])->inUseCount, 0) << "its buffer sound was freed";
    }
    for (int64_t i = 0; i < BufferSoundTable.count; ++i) EXPECT_EQ(BufferSoundTable.items[i], nullptr);
    EXPECT_TRUE(EventsOf(ASYNC_EVENT_AUDIO_PLAYBACK_ENDED).empty()) << "queues post no end of playback";

    // Two more, never played: freeing the queue hands both back.
    PostedAudioEvents().clear();
    Audio_QueueBufferSound(queue, buffers[1], 0, 0);
    Audio_QueueBufferSound(queue, buffers[2], 0, 0);
    // No tick runs between this call and the reading of the events, so the free itself must post
    // them, oldest buffer first and with queue_shutdown set to 1.
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    const auto shutdown = EventsOf(ASYNC_EVENT_AUDIO_PLAYBACK);
    ASSERT_EQ(shutdown.size(), 2u);
    EXPECT_EQ(shutdown[0].numbers.at("buffer_id"), buffers[1]);
    EXPECT_EQ(shutdown[1].numbers.at("buffer_id"), buffers[2]);
    for (const PostedAudioEvent& event : shutdown) EXPECT_EQ(event.numbers.at("queue_shutdown"), 1.0);
    EXPECT_EQ(Audio_GetSound(queue), nullptr);
    EXPECT_EQ(Audio_FreePlayQueue(queue), 0);
    EXPECT_EQ(Buffer_Get(buffers[2])->inUseCount, 0);
}

TEST_F(PlayQueues, AStoppedQueueHandsBackWhatItHeld) {
    StartWithSounds(1);
    const int32_t queue = Audio_CreatePlayQueue(kAudioFormatS16, 8000, kAudioStereo);
    const int32_t buffer = MakeBuffer(Ramp(32000));  // 1 s
    Audio_QueueBufferSound(queue, buffer, 0, 0);
    const int32_t voiceId = PlayPlain(queue, 10.0f);
    ASSERT_TRUE(Audio_IsPlaying(voiceId));
    // The stop names the queue, not the voice. Unlike a free, it hands the buffer back through
    // later ticks, and queue_shutdown is 1 here too because the one-second buffer was cut short.
    Audio_StopSound(queue);
    ASSERT_TRUE(TickUntil([&] { return !EventsOf(ASYNC_EVENT_AUDIO_PLAYBACK).empty(); }));
    const auto events = EventsOf(ASYNC_EVENT_AUDIO_PLAYBACK);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].numbers.at("buffer_id"), buffer);
    EXPECT_EQ(events[0].numbers.at("queue_shutdown"), 1.0);
}

TEST_F(PlayQueues, BadQueuesAreRefused) {
    StartWithSounds(1);
    const int32_t buffer = MakeBuffer(Ramp(100));
    ReportCapture capture;
    EXPECT_EQ(Audio_CreatePlayQueue(kAudioFormatU8, 8000, 5), -1);
    EXPECT_TRUE(Logged(capture, "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d"));
    EXPECT_EQ(Audio_CreatePlayQueue(9, 8000, kAudioMono), -1);
    EXPECT_TRUE(Logged(capture, "audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)"));
    EXPECT_EQ(Audio_QueueBufferSound(kPlayQueueIdBase + 3, buffer, 0, 0), -1);
    EXPECT_TRUE(Logged(capture, "audio_queue_buffer_sound: Invalid queue id: 200003"));
    const int32_t queue = Audio_CreatePlayQueue(kAudioFormatU8, 50, kAudioMono);
    EXPECT_EQ(Audio_GetSound(queue)->sampleRate, 1000) << "the rate is held at 1000 and above";
    // 50 + 51 is one byte more than the buffer's 100, so no buffer sound is made and the queue
    // reports the failed id, -1.
    EXPECT_EQ(Audio_QueueBufferSound(queue, buffer, 50, 51), -1);
    EXPECT_TRUE(Logged(capture, "audio_queue_buffer_sound: Invalid buffer sound id: -1"));
    // Without audio a valid request is refused as well. The flag is put back before the last
    // check, which expects that neither refused call left a hold on the buffer.
    noAudio_ = true;
    EXPECT_EQ(Audio_QueueBufferSound(queue, buffer, 0, 0), -1);
    noAudio_ = false;
    EXPECT_EQ(Buffer_Get(buffer)->inUseCount, 0);
}

// Gives a test a game directory of its own, named by process id so that test processes running
// side by side do not share it. The folder is removed last, after the base fixture has shut down,
// so files are not taken away under a stream that is still open.
class StreamFolders : public ScriptSoundsTest {
protected:
    void SetUp() override {
        ScriptSoundsTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() / ("streams-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        SavePaths_SetGameDirectory(folder_.string() + "/");
        // Four bytes are enough for a stream to be found and created, but there is no audio in
        // them to play.
        std::ofstream(folder_ / "music.ogg") << "OggS";
    }
    void TearDown() override {
        ScriptSoundsTest::TearDown();
        SavePaths_SetGameDirectory("");
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

TEST_F(StreamFolders, StreamsAreFoundThroughTheSandboxAndDestroyedByFlag) {
    StartWithSounds(1);
    ReportCapture capture;
    // A missing file, an absolute path, a climb out of the folder and an empty name fail alike,
    // with the same message, so a script cannot tell from it whether a file exists outside its
    // folder.
    for (const char* name : {"missing.ogg", "/etc/hostname", "../../../../etc/hostname", ""}) {
        EXPECT_EQ(Audio_CreateStream(name), -1) << name;
        EXPECT_TRUE(Logged(capture, std::string("audio_create_stream : could not file file '") + name + "'")) << name;
    }
    const int32_t id = Audio_CreateStream("music.ogg");
    ASSERT_EQ(id, kStreamIdBase);
    const cAudio_Sound* stream = Audio_GetSound(id);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->streamed && stream->compressed);
    EXPECT_EQ(std::filesystem::path(stream->resolvedPath), folder_ / "music.ogg");
    EXPECT_EQ(Audio_GetType(id), 1);

    EXPECT_EQ(Audio_DestroyStream(id), 1);
    EXPECT_EQ(Audio_GetSound(id), nullptr) << "a destroyed stream is no longer found";
    // Three ids that name no live stream: one already destroyed, one whose slot was not used, and
    // 12, which lies outside the stream range.
    EXPECT_EQ(Audio_DestroyStream(id), -1);
    EXPECT_EQ(Audio_DestroyStream(kStreamIdBase + 9), -1);
    EXPECT_EQ(Audio_DestroyStream(12), -1);
    EXPECT_TRUE(Logged(capture, "audio_destroy_stream : Invalid stream id: 12"));
}

// A stream plays its file from the game's folder on a stream thread, looped over sixty frames;
// destroyed, it leaves no record, no busy channel and no queued buffer, and shutdown leaves no
// thread.
TEST_F(StreamFolders, AStreamPlaysLoopedAndLeavesNothingBehind) {
    std::filesystem::copy_file(std::string(OGG_FIXTURE_DIR) + "/tone2.ogg", folder_ / "tone.ogg");
    StartWithSounds(1);
    const int32_t id = Audio_CreateStream("tone.ogg");
    ASSERT_EQ(id, kStreamIdBase);
    const int32_t voiceId = PlayPlain(id, 1.0f, true);
    ASSERT_GT(voiceId, kVoiceIdBase);
    // The slot is read while the voice still plays, because the channel and source checks need it
    // after the stream has been destroyed.
    const int32_t slot = Audio_FindVoice(voiceId)->sourceSlot;
    // Sixty frames of at least 20 ms are 1.2 seconds or more, longer than the one-second file, so
    // a voice that did not loop would have ended.
    for (int32_t frame = 0; frame < 60; ++frame) {
        Audio_Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(Audio_IsPlaying(voiceId)) << "past its one second, looping";
    const double position = Audio_GetTrackPosition(voiceId);
    EXPECT_GE(position, 0.0);
    EXPECT_LT(position, 1.0) << "the loop wrapped the position";
    EXPECT_NEAR(Audio_GetSoundLength(id), 1.0, 1e-3);
    EXPECT_EQ(Audio_DestroyStream(id), 1);
    EXPECT_FALSE(Audio_IsPlaying(voiceId));
    // Destroying stops the voice at once but not the record: that goes during later ticks, so the
    // channel and the queued buffers are checked only after the slot has become null.
    ASSERT_TRUE(TickUntil([&] { return StreamTable.items[0] == nullptr; })) << "the Ogg update deletes it";
    const SOggChannel* channel = COggAudio::FindChannel(slot);
    ASSERT_NE(channel, nullptr);
    EXPECT_FALSE(channel->active);
    int32_t queued = -1;
    alGetSourcei(Audio_SourceId(slot), AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 0);
    // This stream is left undestroyed on purpose of the next step: Audio_Quit has to bring threads
    // and channels to zero with a stream still in the table.
    EXPECT_EQ(Audio_CreateStream("tone.ogg"), kStreamIdBase) << "the slot is free again";
    Audio_Quit();
    EXPECT_EQ(COggAudio::ThreadCount(), 0);
    EXPECT_EQ(COggAudio::ChannelCount(), 0);
}

}  // namespace

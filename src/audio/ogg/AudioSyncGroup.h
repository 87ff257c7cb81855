#pragma once

#include "audio/ogg/OggChannel.h"
#include "audio/ogg/OggErrorLog.h"
#include "runtime/threads/Mutex.h"
#include "runtime/threads/Thread.h"

#include <cstdint>
#include <memory>

// Several Ogg tracks mixed in lock-step by one thread ("Ogg Sync Thread") into 16 KB blocks that
// feed one mixer source through two alternating buffers. Each track follows its sound's gain with a
// ramp over each block. The lock guards the command, state, stop request, failed flag, error text,
// the tracks' active flags and pending fields, and the positions.
struct AudioSyncGroup {
    enum State { Stopped = 0, Playing = 1, Paused = 2 };
    enum Command { None = 0, Stop = 1, Start = 2, Pause = 3, Resume = 4 };

    AudioSyncGroup(int32_t groupIndex, bool looping, int32_t trackCapacity);
    ~AudioSyncGroup();
    AudioSyncGroup(const AudioSyncGroup&) = delete;
    AudioSyncGroup& operator=(const AudioSyncGroup&) = delete;

    OggErrorLog errors;
    bool failed = false;
    bool stopRequest = false;
    bool started = false;
    std::unique_ptr<SOggChannel[]> tracks;
    int32_t capacity = 0;
    int32_t added = 0;
    int32_t index = 0;
    int64_t position = 0;  // samples decoded so far, over the tracks
    int32_t underruns = 0;
    int32_t rate = 0;
    int32_t format = 0;
    std::unique_ptr<uint8_t[]> snapshot;
    Mutex lock;
    Thread thread;
    bool running = false;
    int32_t state = Stopped;
    int32_t command = None;
    bool loop = false;
    uint8_t* mixBlock = nullptr;
    int16_t* halves[2] = {nullptr, nullptr};
    int32_t buffers[2] = {0, 0};
    int32_t source = 0;
    int32_t half = 0;
    OggWake wake;

    // The mix block, the source and its two buffers.
    void CreateMixerObjects();
    // Makes the mixer objects and starts the thread; false (with nothing of them left) when it
    // cannot start.
    bool Launch();
    // Asks the thread to end and waits for it.
    void Shutdown();
    // Logs the error text (once) and answers whether a track failed to open.
    bool IsFinished();
    // Sets the command under the lock and wakes the thread.
    void SetCommand(int32_t value);
    // Where playback is, in seconds: the decoded position less the queued blocks not yet played;
    // -1 before the group has a format.
    float Position();

    void AddError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Thread side.
    static void ThreadMain(Thread* record);
    void StartPlaying();
    void MixTracks();
    int32_t DecodeChunk(SOggChannel& track, bool looping);
    void UpdatePosition();
    void CloseTrack(SOggChannel& track);
    // Whether a decoded track matches the group's format; a track that does not is refused.
    bool Accepts(int32_t trackIndex, const SOggChannel& track);
};

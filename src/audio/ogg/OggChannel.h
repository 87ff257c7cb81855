#pragma once

#include "audio/ogg/OggMemoryReader.h"

#include <tremor/ivorbisfile.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

struct cAudio_Sound;
struct CNoise;
struct OggStreamThread;

// Where a queued buffer's samples came from: from its frame offset on, the buffer holds the stream
// from that sample position.
struct OggMarker {
    int64_t bufferOffset;
    int64_t streamPosition;
};

// Bytes of one decode half; a channel's two mixer buffers alternate over the two halves of one block.
inline constexpr int32_t kOggHalfBytes = 16384;

// The pending command byte of a channel, written by the main thread and taken up by the poll.
inline constexpr uint8_t kOggPlay = 0x01;
inline constexpr uint8_t kOggLoop = 0x02;
inline constexpr uint8_t kOggPause = 0x04;
inline constexpr uint8_t kOggStop = 0x08;
inline constexpr uint8_t kOggSeek = 0x10;

// One stream on one mixer source. The stream thread that owns the channel decodes into it; the
// main thread writes only the pending fields, the loop points and the active flag, under the
// thread's lock.
struct SOggChannel {
    enum State { Idle = 0, Opening = 1, Opened = 2, Playing = 3, Looping = 4, Decoded = 5 };

    SOggChannel() = default;
    ~SOggChannel();
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;

    OggVorbis_File file{};
    bool open = false;  // file holds a stream (cleared by close)
    int32_t streamChannels = 0;
    int32_t streamRate = 0;
    uint8_t* decode = nullptr;  // two halves of kOggHalfBytes
    int32_t half = 0;
    int32_t buffers[2] = {0, 0};
    int32_t source = -1;
    int32_t slot = -1;
    cAudio_Sound* sound = nullptr;
    CNoise* voice = nullptr;
    OggMemoryReader reader;
    std::atomic<int32_t> state{Idle};  // the stream thread's; SetLoop moves 3 and 4 from the main thread
    bool loop = false;
    int32_t startMs = 0;
    int64_t streamPosition = 0;  // after the last fill, in samples
    int64_t total = 0;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    std::deque<std::vector<OggMarker>> markers;  // one list per queued buffer, in queue order
    bool buffersCreated = false;
    bool active = false;
    uint8_t pendingCommand = 0;
    cAudio_Sound* pendingSound = nullptr;
    CNoise* pendingVoice = nullptr;
    uint32_t listenerMask = 1;
    int32_t decodedChunks = 0;
    int32_t handedStartMs = 0;
    float startSeconds = 0.0f;
    float previousGain = 1.0f;
    int64_t trackPosition = 0;
    int64_t trackLength = std::numeric_limits<int64_t>::max();
    int32_t fillCount = 0;

    // Makes the two mixer buffers and the decode block of a channel on that source.
    void Create(int32_t slotIndex, int32_t sourceId);

    // Opens the current sound's stream: its resolved file, or its Ogg bytes in memory. Opened on
    // success; a failure is added to the thread's error text when a thread is given.
    bool Open(OggStreamThread* thread);
    // Reads the stream's info and queues its first buffers on the source, from the start position.
    void Start(OggStreamThread* thread);
    // Decodes up to one half into the buffer, following the loop region when looping. The bytes.
    int32_t Fill(OggStreamThread* thread, int32_t buffer, bool looping);
    // Refills the buffers the source has played and notices the stream's end.
    void Service(OggStreamThread* thread, bool looping);
    // Moves the stream to startMs and queues fresh buffers, keeping a pause.
    void Seek(OggStreamThread* thread);
    // Stops the source, unqueues its buffers and closes the stream.
    void Close(OggStreamThread* thread);

    // The loop points, in seconds of the open stream (nothing while none is open). Under the lock.
    void SetLoopStart(double seconds);
    void SetLoopEnd(double seconds);
};

// Takes back the buffers a stopped stream source has queued: a channel or a sync group queues its
// two buffers at most.
void Ogg_UnqueueAll(int32_t source);

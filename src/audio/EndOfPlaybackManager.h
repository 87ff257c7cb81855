#pragma once

#include "runtime/threads/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

// Pairs the ends of playback (sources that ran out, reported by the mixer thread, and stops
// requested by scripts) with the voices started on those sources, oldest first, so that every
// start yields exactly one "audio playback ended" async event.

inline constexpr int32_t ASYNC_EVENT_AUDIO_PLAYBACK_ENDED = 80;

struct PlaybackRecord {
    int32_t voiceId;
    int32_t soundIndex;
    bool wasStopped;
};

// Posts a finished map to the async events of the given subtype; the receiver owns the map.
using AsyncMapPoster = void (*)(int32_t map, int32_t subtype);

class EndOfPlaybackManager {
public:
    EndOfPlaybackManager();
    ~EndOfPlaybackManager();
    EndOfPlaybackManager(const EndOfPlaybackManager&) = delete;
    EndOfPlaybackManager& operator=(const EndOfPlaybackManager&) = delete;

    // Main thread. The slot is the voice's index into the table of mixer source ids.
    void AddVoice(int32_t sourceSlot, int32_t voiceId, int32_t soundIndex);
    void VoiceStopped(int32_t sourceSlot);
    // Mixer thread, after it released the context lock; never with an empty list.
    void SourcesFinished(const uint32_t* ids, size_t count);
    // Main thread, once per audio tick: posts one event per end queued since the last update.
    void Update();
    // Main thread: every voice not yet reported ends as stopped, posted by the next update.
    void FlushAll();
    // Main thread, at audio shutdown: forgets every voice and end, reported or not. A later start in
    // the same process owes no event to the game that quit, and its voices reuse the source ids.
    void Clear();

private:
    uint32_t SourceOf(int32_t slot) const;
    // Ends of the source queued and not yet moved to pending.
    size_t FinishedCount(uint32_t source) const;

    std::map<uint32_t, std::deque<PlaybackRecord>> registrations_;
    std::deque<uint32_t> finished_;
    std::deque<PlaybackRecord> pending_;
    Mutex lock_;  // "EndOfPlaybackManager Mutex"
};

// The process's manager.
EndOfPlaybackManager& EndOfPlayback();

// The table of mixer source ids that voices index by slot; filled by the voice module when it
// makes its sources. Main thread.
void EndOfPlayback_SetSourceTable(const int32_t* sourceIds, int32_t count);

// Where Update posts its maps: the async event queue, set at start-up (tests set their own).
void EndOfPlayback_SetPoster(AsyncMapPoster poster);
// Hands a map to that poster; the map is destroyed when none is set.
void Audio_PostAsyncMap(int32_t map, int32_t subtype);

// Posts a map with a buffer that is deleted once the event has been delivered.
using AsyncBufferPoster = void (*)(int32_t map, int32_t buffer, int32_t subtype);
void EndOfPlayback_SetBufferPoster(AsyncBufferPoster poster);
// Hands a map and its buffer to that poster; both are destroyed when none is set.
void Audio_PostAsyncMapWithBuffer(int32_t map, int32_t buffer, int32_t subtype);

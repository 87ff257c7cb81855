#pragma once

#include "runtime/containers/OwningArray.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct AudioSyncGroup;
struct cAudio_Sound;
struct CNoise;
struct OggStreamThread;
struct SOggChannel;

// The Ogg manager: plays streamed and compressed sounds on their voices' mixer sources. Voice slot s
// is channel s div T of stream thread s mod T; a thread starts when one of its slots is first used.
// The main thread talks to the threads only through the channels' command bytes. All calls are
// main-thread calls.
class COggAudio {
public:
    // Makes T idle thread records for that many mixer sources (less the remainder modulo T).
    static void Init(int32_t threadCount, int32_t sourceCount);
    // The slot's thread, started on first use, and its channel index; null when the slot has none.
    static OggStreamThread* GetStreamThread(int32_t slot, int32_t* channel = nullptr);
    // The slot's channel once its thread exists.
    static SOggChannel* FindChannel(int32_t slot);

    // Hands the sound to the voice's channel (group -1), or adds it as a track of the sync group:
    // the channel or track index, -1 when the sound cannot play.
    static int32_t PlaySound(cAudio_Sound* sound, CNoise* voice, int32_t group);
    static void Stop(int32_t slot);
    static void Pause(int32_t slot);
    static void Resume(int32_t slot, const CNoise* voice);
    static void SetPosition(int32_t slot, float seconds);
    static void SetLoopStart(int32_t slot, double seconds);
    static void SetLoopEnd(int32_t slot, double seconds);
    static void SetLoop(int32_t slot, bool loop);

    // Once a tick: flushes the threads' errors, polls in their place when polling has taken over,
    // releases the voices whose channels ended and deletes destroyed streams nothing plays.
    static void Update(cOwningArrayDelete<CNoise*>& voices);
    // Stops, joins and frees every stream thread (none until the next Init).
    static void StopAll();
    // Fills the sound's length, rate, channels and total samples from its stream.
    static void ReadSoundInfo(cAudio_Sound* sound);

    // Sync groups: several tracks mixed in lock-step into one source, addressed by index. Calls
    // with an index that names no group do nothing.
    static int32_t CreateSyncGroup(bool loop);
    static void DestroySyncGroup(int32_t group);
    static void StartSyncGroup(int32_t group);
    static void StopSyncGroup(int32_t group);
    static void PauseSyncGroup(int32_t group);
    static void ResumeSyncGroup(int32_t group);
    // A paused group counts as playing.
    static bool IsSyncGroupPlaying(int32_t group);
    static bool IsSyncGroupPaused(int32_t group);
    // Seconds played; -1 when it cannot be told.
    static float GetSyncGroupPosition(int32_t group);
    static AudioSyncGroup* FindSyncGroup(int32_t group);
    // The group the debug overlay's sync-group display shows, -1 for none (0 at first), and the
    // display itself: the group's queued blocks and one line per track.
    static void SetDebugSyncGroup(int32_t group);
    static void DrawSyncGroupDebug();

    static int32_t ThreadCount() { return s_threadCount; }
    static int32_t ChannelCount() { return s_channelCount; }

    // Set once a stream thread cannot start: from then on the main thread polls every thread, and
    // no further stream thread is started.
    static std::atomic<bool> MainThreadPolling;

private:
    static bool StartThread(OggStreamThread* thread);
    static int32_t PlayInSyncGroup(cAudio_Sound* sound, int32_t group);
    static void DestroySyncGroups();
    template <typename Query>
    static auto AskSyncGroup(int32_t group, Query query, decltype(query(nullptr)) fallback);

    static OggStreamThread* s_threads;
    static int32_t s_threadCount;
    static int32_t s_channelCount;
    static std::vector<std::unique_ptr<AudioSyncGroup>> s_syncGroups;  // grows by 8 slots
    static int32_t s_firstFreeSyncGroup;  // a hint that only grows
    static int32_t s_debugSyncGroup;
};

// Finds a streamed sound's file beside the game (once); false while it is not there.
bool Ogg_ResolveStreamPath(cAudio_Sound* sound);

// Between the deferred-change passes of a step: the Ogg update, when polling has taken over.
void Audio_OggMainThreadPoll();

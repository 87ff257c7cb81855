/*
 * Spreads Ogg voices over a few decode threads and runs the sync groups. A source slot belongs to
 * one channel of one thread, started on first use; calls such as PlaySound write pending fields
 * under that thread's lock and wake it, and the thread carries them out. Update collects the
 * results: it logs errors, releases ended voices, drops failed groups, and polls the decoding
 * itself when threads cannot be started. Init comes before single voices can play, and StopAll
 * joins the threads before their channels go. Sync groups have their own threads and are reached
 * by number.
 */
#include "audio/ogg/OggAudio.h"

#include "audio/AudioEngine.h"
#include "audio/mixer/MixerContext.h"
#include "audio/Sound.h"
#include "audio/Voice.h"
#include "audio/ogg/AudioSyncGroup.h"
#include "audio/ogg/OggStreamThread.h"
#include "data/files/LoadSave.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/Timing.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Set when a decode thread cannot start; StartThread then starts no more of them, and Update
// decodes in their place.
std::atomic<bool> COggAudio::MainThreadPolling{false};
OggStreamThread* COggAudio::s_threads = nullptr;
int32_t COggAudio::s_threadCount = 0;
// A multiple of the thread count, so slot % threads and slot / threads name a thread and a channel
// that exist.
int32_t COggAudio::s_channelCount = 0;
std::vector<std::unique_ptr<AudioSyncGroup>> COggAudio::s_syncGroups;
// One past the highest slot given out since the last clear; holes below it are looked for first.
int32_t COggAudio::s_firstFreeSyncGroup = 0;

namespace {

// The main thread polls a thread in its place at most this often.
constexpr int64_t kMainThreadPollMs = 15;
constexpr int kPathCapacity = 1024;
constexpr size_t kSyncGroupGrowth = 8;
// A sync group's tracks when no mixer sources have been made yet: the usual 128 over 4 threads.
constexpr int32_t kDefaultSyncTracks = 32;

const char* NameOf(const cAudio_Sound* sound) { return sound->fileName ? sound->fileName : ""; }

// Finds a streamed sound's file beside the game once; false while it is not there. tried receives
// the path looked at.
bool ResolveStreamPath(cAudio_Sound* sound, char (&tried)[kPathCapacity]) {
    tried[0] = '\0';
    if (sound->resolvedPath) return true;
    if (!sound->fileName) return false;
    LoadSave_ResolveBundlePath(tried, kPathCapacity, sound->fileName);
    if (!LoadSave_BundleFileExists(sound->fileName)) return false;
    const size_t length = std::strlen(tried) + 1;
    sound->resolvedPath = static_cast<char*>(MemoryManager_Alloc(length, __FILE__, __LINE__, false));
    std::memcpy(sound->resolvedPath, tried, length);
    return true;
}

int32_t SourceState(int32_t slot) {
    int32_t state = AL_INITIAL;
    alGetSourcei(Audio_SourceId(slot), AL_SOURCE_STATE, &state);
    return state;
}

// Runs change on the slot's channel under its thread's lock (starting the thread if needed), then
// wakes the thread so that it takes the change up at once.
template <typename Change>
void ChangeChannel(int32_t slot, Change change) {
    int32_t index = 0;
    OggStreamThread* thread = COggAudio::GetStreamThread(slot, &index);
    if (!thread) return;
    {
        MutexLock held(&thread->lock);
        change(thread->channels[index]);
    }
    thread->Wake();
}

}  // namespace

// Only lays out the threads; they start when a slot is first used. The earlier set is stopped even
// when the new counts are refused.
void COggAudio::Init(int32_t threadCount, int32_t sourceCount) {
    StopAll();
    if (threadCount <= 0 || sourceCount < 0) return;
    s_threadCount = threadCount;
    // Rounds down to equal shares: 130 sources over 4 threads give 128 channels, and slots 128 and
    // 129 have none.
    s_channelCount = sourceCount - sourceCount % threadCount;
    s_threads = new OggStreamThread[size_t(threadCount)];
    for (int32_t t = 0; t < threadCount; ++t) s_threads[t].index = t;
}

bool COggAudio::StartThread(OggStreamThread* thread) {
    const int32_t t = thread->index;
    const int32_t perThread = s_channelCount / s_threadCount;
    // The thread's highest slot must have a mixer source: thread 1 of 4 with 32 channels ends at 1
    // + 4 * 31 = 125. On false created stays unset, so the next request tries again.
    if (perThread <= 0 || t + s_threadCount * (perThread - 1) >= Audio_GetChannelCount()) return false;
    thread->channels = std::make_unique<SOggChannel[]>(size_t(perThread));
    thread->channelCount = perThread;
    for (int32_t i = 0; i < perThread; ++i) {
        const int32_t slot = t + i * s_threadCount;
        thread->channels[i].Create(slot, Audio_SourceId(slot));
    }
    thread->snapshot = std::make_unique<uint8_t[]>(size_t(perThread));
    Mutex_Create(&thread->lock, "OggMutex");
    // Once the main thread polls, it serves the new thread's channels too.
    thread->running = !MainThreadPolling && thread->thread.Start(OggStream_ThreadMain, thread, "OggThread", Thread::TimeCritical);
    if (!thread->running && !MainThreadPolling) {
        g_DebugConsole->Output("Error %d creating ogg thread, swapping to main thread polling\n", thread->thread.lastError);
        MainThreadPolling = true;
    }
    thread->created = true;
    return true;
}

OggStreamThread* COggAudio::GetStreamThread(int32_t slot, int32_t* channel) {
    if (!s_threads || slot < 0 || slot >= s_channelCount) return nullptr;
    // Slots go round the threads: with 4 of them, slot 6 is channel 1 of thread 2, and
    // neighbouring slots fall on different threads.
    OggStreamThread* thread = &s_threads[slot % s_threadCount];
    if (!thread->created && !StartThread(thread)) return nullptr;
    if (channel) *channel = slot / s_threadCount;
    return thread;
}

// Unlike GetStreamThread this starts nothing: null until the slot's thread has been set up. The
// pointer lasts until StopAll, and the fields shared with the thread need its lock.
SOggChannel* COggAudio::FindChannel(int32_t slot) {
    if (!s_threads || slot < 0 || slot >= s_channelCount) return nullptr;
    OggStreamThread* thread = &s_threads[slot % s_threadCount];
    return thread->created ? &thread->channels[slot / s_threadCount] : nullptr;
}

// Answers a track or channel number within its group or thread, not the slot; -1 means that
// nothing was started. Group numbers from 0 up go to a sync group, -1 plays alone, and other
// negatives are refused.
int32_t COggAudio::PlaySound(cAudio_Sound* sound, CNoise* voice, int32_t group) {
    if (group >= 0) return PlayInSyncGroup(sound, group);
    if (group != -1 || !voice) return -1;
    // The path is not looked up here: ReadSoundInfo or Ogg_ResolveStreamPath must have found it
    // earlier.
    if (sound->streamed && !sound->resolvedPath) {
        g_DebugConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n", NameOf(sound));
        return -1;
    }
    int32_t index = 0;
    OggStreamThread* thread = GetStreamThread(voice->sourceSlot, &index);
    if (!thread) return -1;
    {
        MutexLock held(&thread->lock);
        SOggChannel& channel = thread->channels[index];
        // Overwrites a stop that the thread has not taken yet; the seek and loop bits are then
        // added to the play.
        channel.pendingCommand = kOggPlay;
        channel.listenerMask = uint32_t(voice->listenerMask);
        channel.startSeconds = CNoise::GetStartOffset(voice);
        if (channel.startSeconds > 0.0f) channel.pendingCommand |= kOggSeek;
        if (voice->loop) channel.pendingCommand |= kOggLoop;
        channel.pendingSound = sound;
        channel.pendingVoice = voice;
        // Set before the thread has opened anything, since Update releases a voice whose channel
        // is inactive.
        channel.active = true;
        channel.fillCount = 0;
        alBufferSetName(channel.buffers[0], sound->fileName);
        alBufferSetName(channel.buffers[1], sound->fileName);
    }
    thread->Wake();
    return index;
}

void COggAudio::Stop(int32_t slot) {
    // Assigned, not added, so that a play still waiting is cancelled.
    ChangeChannel(slot, [](SOggChannel& channel) { channel.pendingCommand = kOggStop; });
}

// A playing source is paused at once. Before the sound has begun there is nothing to pause, so the
// bit is put on the play that still waits for the thread.
void COggAudio::Pause(int32_t slot) {
    const int32_t state = SourceState(slot);
    if (state == AL_PLAYING) {
        alSourcePause(Audio_SourceId(slot));
        return;
    }
    if (state == AL_PAUSED) return;
    ChangeChannel(slot, [](SOggChannel& channel) {
        if (channel.pendingCommand & kOggPlay) channel.pendingCommand |= kOggPause;
    });
}

// Mirror of Pause: a paused source goes on at once, with the listener mask set before the play
// call; otherwise the pause bit is taken off a waiting play.
void COggAudio::Resume(int32_t slot, const CNoise* voice) {
    const int32_t state = SourceState(slot);
    if (state == AL_PAUSED) {
        alSetPlayListenerMask(uint32_t(voice ? voice->listenerMask : 1));
        alSourcePlay(Audio_SourceId(slot));
        return;
    }
    if (state == AL_PLAYING) return;
    ChangeChannel(slot, [](SOggChannel& channel) {
        if (channel.pendingCommand & kOggPlay) channel.pendingCommand &= uint8_t(~kOggPause);
    });
}

void COggAudio::SetPosition(int32_t slot, float seconds) {
    ChangeChannel(slot, [seconds](SOggChannel& channel) {
        // Added to the waiting bits, so a seek right after PlaySound keeps the play and moves its
        // start.
        channel.pendingCommand |= kOggSeek;
        channel.startSeconds = seconds;
    });
}

void COggAudio::SetLoopStart(int32_t slot, double seconds) {
    ChangeChannel(slot, [seconds](SOggChannel& channel) { channel.SetLoopStart(seconds); });
}

void COggAudio::SetLoopEnd(int32_t slot, double seconds) {
    ChangeChannel(slot, [seconds](SOggChannel& channel) { channel.SetLoopEnd(seconds); });
}

void COggAudio::SetLoop(int32_t slot, bool loop) {
    ChangeChannel(slot, [loop](SOggChannel& channel) {
        channel.loop = loop;
        const int32_t state = channel.state;
        // Only a channel already playing changes state; one still opening or already finished
        // keeps its own, and just loop is stored.
        if (state == SOggChannel::Playing || state == SOggChannel::Looping)
            channel.state = loop ? SOggChannel::Looping : SOggChannel::Playing;
    });
}

void COggAudio::Update(cOwningArrayDelete<CNoise*>& voices) {
    for (int32_t t = 0; t < s_threadCount; ++t) {
        OggStreamThread* thread = &s_threads[t];
        if (!thread->created) continue;
        thread->errors.Flush(&thread->lock, thread->index);
        if (MainThreadPolling) {
            const int64_t now = Timing_Now();
            // Whole milliseconds above 15: 15999 us gives 15 and waits, 16000 us gives 16 and
            // polls.
            if ((now - thread->lastPollTime) / 1000 > kMainThreadPollMs) {
                thread->lastPollTime = now;
                OggStream_Poll(thread);
            }
        }
        for (int32_t i = 0; i < thread->channelCount; ++i) {
            const SOggChannel& channel = thread->channels[i];
            if (channel.slot >= voices.count) break;
            CNoise* voice = voices.items[channel.slot];
            if (!voice || !voice->active || !voice->ogg) continue;
            bool ended = false;
            {
                MutexLock held(&thread->lock);
                ended = !channel.active;
            }
            if (ended) Audio_ReleaseVoice(voice);
        }
    }
    for (size_t g = 0; g < s_syncGroups.size(); ++g) {
        if (s_syncGroups[g] && s_syncGroups[g]->IsFinished()) DestroySyncGroup(int32_t(g));
    }
    // A destroyed stream's record goes once no channel plays it.
    for (int64_t i = StreamTable.count - 1; i >= 0; --i) {
        const cAudio_Sound* stream = StreamTable.items[i];
        if (!stream || !stream->destroyed) continue;
        bool playing = false;
        for (int32_t t = 0; t < s_threadCount && !playing; ++t) {
            OggStreamThread* thread = &s_threads[t];
            if (!thread->created) continue;
            MutexLock held(&thread->lock);
            for (int32_t c = 0; c < thread->channelCount && !playing; ++c) {
                const SOggChannel& channel = thread->channels[c];
                playing = channel.active && (channel.sound == stream || channel.pendingSound == stream);
            }
        }
        if (!playing) StreamTable.ReleaseElement(i);
    }
}

void COggAudio::StopAll() {
    for (int32_t t = 0; t < s_threadCount; ++t) {
        OggStreamThread* thread = &s_threads[t];
        if (!thread->created) continue;
        {
            // Request, wake, join: until the join returns the thread may still use the channels
            // and the lock, so both go after it.
            MutexLock held(&thread->lock);
            thread->stopRequest = true;
        }
        thread->Wake();
        thread->thread.Join();
        // A thread polled by the main thread (or one that handed over) still holds its streams.
        for (int32_t i = 0; i < thread->channelCount; ++i) thread->channels[i].Close(thread);
        thread->channels.reset();
        thread->channelCount = 0;
        thread->snapshot.reset();
        Mutex_Destroy(&thread->lock);
        thread->created = false;
    }
    delete[] s_threads;
    s_threads = nullptr;
    DestroySyncGroups();
    s_threadCount = 0;
    s_channelCount = 0;
}

AudioSyncGroup* COggAudio::FindSyncGroup(int32_t group) {
    return group >= 0 && size_t(group) < s_syncGroups.size() ? s_syncGroups[size_t(group)].get() : nullptr;
}

template <typename Query>
auto COggAudio::AskSyncGroup(int32_t group, Query query, decltype(query(nullptr)) fallback) {
    AudioSyncGroup* record = FindSyncGroup(group);
    return record ? query(record) : fallback;
}

int32_t COggAudio::CreateSyncGroup(bool loop) {
    // Takes the first hole below the mark, else the mark itself: with 0 and 2 in use and the mark
    // at 3, slot 1 is reused; with 0 to 2 in use it is 3.
    size_t slot = 0;
    while (slot < size_t(s_firstFreeSyncGroup) && slot < s_syncGroups.size() && s_syncGroups[slot]) ++slot;
    if (slot >= size_t(s_firstFreeSyncGroup)) slot = size_t(s_firstFreeSyncGroup);
    if (slot >= s_syncGroups.size()) s_syncGroups.resize(s_syncGroups.size() + kSyncGroupGrowth);
    s_firstFreeSyncGroup = std::max(s_firstFreeSyncGroup, int32_t(slot) + 1);
    const int32_t tracks = s_threadCount > 0 ? s_channelCount / s_threadCount : kDefaultSyncTracks;
    s_syncGroups[slot] = std::make_unique<AudioSyncGroup>(int32_t(slot), loop, tracks);
    AudioSyncGroup* group = s_syncGroups[slot].get();
    // A group that cannot launch keeps its slot and number, but started is false, so
    // StartSyncGroup passes it over.
    if (!group->Launch()) g_DebugConsole->Output("Error %d creating ogg thread\n", group->thread.lastError);
    return int32_t(slot);
}

void COggAudio::DestroySyncGroup(int32_t group) {
    AudioSyncGroup* record = FindSyncGroup(group);
    if (!record) return;
    // The flush follows the join, so errors from the thread's last pass are still logged.
    // Resetting the entry leaves the other groups' numbers as they were.
    record->Shutdown();
    record->errors.Flush(&record->lock, record->index);
    s_syncGroups[size_t(group)].reset();
    s_firstFreeSyncGroup = std::max(s_firstFreeSyncGroup, group + 1);
}

void COggAudio::DestroySyncGroups() {
    for (size_t g = 0; g < s_syncGroups.size(); ++g) DestroySyncGroup(int32_t(g));
    s_syncGroups.clear();
    s_firstFreeSyncGroup = 0;
}

int32_t COggAudio::PlayInSyncGroup(cAudio_Sound* sound, int32_t group) {
    AudioSyncGroup* record = FindSyncGroup(group);
    if (!record || (sound->streamed && !sound->resolvedPath)) return -1;
    MutexLock held(&record->lock);
    const int32_t index = record->added;
    if (index >= record->capacity) {
        g_DebugConsole->Output("Warning: Audio sync groups cannot contain more than %d tracks.\n", record->capacity);
        return index;
    }
    SOggChannel& track = record->tracks[index];
    track.active = true;
    track.pendingCommand = kOggPlay;
    track.listenerMask = 1;
    track.startSeconds = 0.0f;
    track.pendingSound = sound;
    ++record->added;
    return index;
}

void COggAudio::StartSyncGroup(int32_t group) {
    AudioSyncGroup* record = FindSyncGroup(group);
    if (!record || !record->started) return;
    bool empty = false;
    {
        MutexLock held(&record->lock);
        empty = record->added == 0;
    }
    if (!empty) record->SetCommand(AudioSyncGroup::Start);
}

// Stop, pause and resume only leave a command; the state the queries below report changes when the
// thread's next pass takes it.
void COggAudio::StopSyncGroup(int32_t group) {
    if (AudioSyncGroup* record = FindSyncGroup(group)) record->SetCommand(AudioSyncGroup::Stop);
}

void COggAudio::PauseSyncGroup(int32_t group) {
    if (AudioSyncGroup* record = FindSyncGroup(group)) record->SetCommand(AudioSyncGroup::Pause);
}

void COggAudio::ResumeSyncGroup(int32_t group) {
    if (AudioSyncGroup* record = FindSyncGroup(group)) record->SetCommand(AudioSyncGroup::Resume);
}

bool COggAudio::IsSyncGroupPlaying(int32_t group) {
    return AskSyncGroup(group, [](AudioSyncGroup* record) {
        MutexLock held(&record->lock);
        return record->state == AudioSyncGroup::Playing || record->state == AudioSyncGroup::Paused;
    }, false);
}

bool COggAudio::IsSyncGroupPaused(int32_t group) {
    return AskSyncGroup(group, [](AudioSyncGroup* record) {
        MutexLock held(&record->lock);
        return record->state == AudioSyncGroup::Paused;
    }, false);
}

// The answer -1 stands for both a missing group and one whose format is not known yet.
float COggAudio::GetSyncGroupPosition(int32_t group) {
    return AskSyncGroup(group, [](AudioSyncGroup* record) { return record->Position(); }, -1.0f);
}

// Opens the sound on a throwaway channel to read its header. This also resolves a streamed sound's
// path, which PlaySound needs. On failure the length, rate and channels stay as they were.
void COggAudio::ReadSoundInfo(cAudio_Sound* sound) {
    char tried[kPathCapacity];
    if (sound->streamed && !ResolveStreamPath(sound, tried)) {
        g_DebugConsole->Output("can't find file for %s at %s\n", NameOf(sound), tried);
        return;
    }
    SOggChannel probe;
    probe.sound = sound;
    if (!probe.Open(nullptr)) return;
    const vorbis_info* info = ov_info(&probe.file, -1);
    const int64_t total = ov_pcm_total(&probe.file, -1);
    const int32_t rate = info ? int32_t(std::clamp<long>(info->rate, 0, INT32_MAX)) : 0;
    // 132300 frames at 44100 Hz are 3 s. An unknown total or rate gives 0.
    sound->length = total == OV_EINVAL || rate <= 0 ? 0.0f : float(double(total) / rate);
    sound->sampleRate = rate;
    sound->channels = info ? info->channels : 0;
}

bool Ogg_ResolveStreamPath(cAudio_Sound* sound) {
    char tried[kPathCapacity];
    return ResolveStreamPath(sound, tried);
}

void Audio_OggMainThreadPoll() {
    // Does nothing while decode threads do the work, since they need no polling from here.
    if (COggAudio::MainThreadPolling) COggAudio::Update(VoiceTable);
}

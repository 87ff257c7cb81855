/*
 * Starts are queued per mixer source in registrations_, ends queue up as bare source ids in
 * finished_, and Update joins the two by taking the oldest start of each reported source and
 * posting a map for it. Ends arrive from both the mixer thread and the main thread, so lock_
 * guards those two queues. A source never has more queued ends than registrations; Update relies
 * on this when it takes the front record unchecked.
 */
#include "audio/EndOfPlaybackManager.h"

#include "data/buffers/BufferManager.h"
#include "data/structures/DSMapServices.h"

#include <algorithm>

namespace {

// The array is held by pointer, not copied, so it must outlive its use here; ids are read from it
// at each lookup.
const int32_t* s_sourceIds = nullptr;
int32_t s_sourceCount = 0;
AsyncMapPoster s_poster = nullptr;
AsyncBufferPoster s_bufferPoster = nullptr;

}  // namespace

EndOfPlaybackManager::EndOfPlaybackManager() { Mutex_Create(&lock_, "EndOfPlaybackManager Mutex"); }

EndOfPlaybackManager::~EndOfPlaybackManager() { Mutex_Destroy(&lock_); }

EndOfPlaybackManager& EndOfPlayback() {
    static EndOfPlaybackManager manager;
    return manager;
}

void EndOfPlayback_SetSourceTable(const int32_t* sourceIds, int32_t count) {
    s_sourceIds = sourceIds;
    s_sourceCount = count;
}

void EndOfPlayback_SetPoster(AsyncMapPoster poster) { s_poster = poster; }

void Audio_PostAsyncMap(int32_t map, int32_t subtype) {
    if (s_poster) {
        s_poster(map, subtype);
    } else {
        DS_DestroyMapByIndex(map);
    }
}

void EndOfPlayback_SetBufferPoster(AsyncBufferPoster poster) { s_bufferPoster = poster; }

void Audio_PostAsyncMapWithBuffer(int32_t map, int32_t buffer, int32_t subtype) {
    if (s_bufferPoster) {
        s_bufferPoster(map, buffer, subtype);
    } else {
        DS_DestroyMapByIndex(map);
        Buffer_Free(buffer);
    }
}

// A slot outside the table names no source (0, which no mixer source has).
uint32_t EndOfPlaybackManager::SourceOf(int32_t slot) const {
    return slot >= 0 && slot < s_sourceCount ? uint32_t(s_sourceIds[slot]) : 0;
}

// Takes no lock itself: callers hold lock_ across this count and the push that depends on it.
size_t EndOfPlaybackManager::FinishedCount(uint32_t source) const {
    return size_t(std::count(finished_.begin(), finished_.end(), source));
}

void EndOfPlaybackManager::AddVoice(int32_t sourceSlot, int32_t voiceId, int32_t soundIndex) {
    // Slots outside the table share the queue of source 0, so a stop through such a slot still
    // finds its start.
    const uint32_t source = SourceOf(sourceSlot);
    MutexLock lock(&lock_);
    registrations_[source].push_back({voiceId, soundIndex, false});
}

void EndOfPlaybackManager::VoiceStopped(int32_t sourceSlot) {
    const uint32_t source = SourceOf(sourceSlot);
    MutexLock lock(&lock_);
    std::deque<PlaybackRecord>& records = registrations_[source];
    // Each end needs a start of its own: with two starts and one end queued a stop passes (1 < 2),
    // a further one is dropped. It also keeps back() off an empty queue.
    if (FinishedCount(source) >= records.size()) return;
    // The newest start is flagged while Update reads from the front: if A has ended and B then
    // started on the same source, a stop reports A with 0 and B with 1.
    records.back().wasStopped = true;
    finished_.push_back(source);
}

void EndOfPlaybackManager::SourcesFinished(const uint32_t* ids, size_t count) {
    MutexLock lock(&lock_);
    for (size_t i = 0; i < count; ++i) {
        // A source without registrations has an empty queue; looking it up makes nothing here, so
        // the mixer thread allocates nothing for sources that no voice started.
        const auto found = registrations_.find(ids[i]);
        const size_t registered = found == registrations_.end() ? 0 : found->second.size();
        // Each push counts in the next check, so an id listed twice with one start queues a single
        // end.
        if (FinishedCount(ids[i]) < registered) finished_.push_back(ids[i]);
    }
}

void EndOfPlaybackManager::Update() {
    {
        // Records move to pending_ under the lock and are posted after its release, so the poster
        // never holds up the mixer thread.
        MutexLock lock(&lock_);
        while (!finished_.empty()) {
            std::deque<PlaybackRecord>& records = registrations_[finished_.front()];
            pending_.push_back(records.front());
            records.pop_front();
            finished_.pop_front();
        }
    }
    while (!pending_.empty()) {
        const PlaybackRecord& record = pending_.front();
        const int32_t map = DS_CreateMapFromPairs(3, "sound_id", double(record.voiceId), nullptr, "asset_id",
                                                  double(record.soundIndex), nullptr, "was_stopped",
                                                  record.wasStopped ? 1.0 : 0.0, nullptr);
        if (map < 0) {
            // No map could be had: the event is lost, but the queue moves on.
        } else {
            Audio_PostAsyncMap(map, ASYNC_EVENT_AUDIO_PLAYBACK_ENDED);
        }
        pending_.pop_front();
    }
}

void EndOfPlaybackManager::FlushAll() {
    MutexLock lock(&lock_);
    for (auto& [source, records] : registrations_) {
        for (PlaybackRecord& record : records) {
            // This includes voices whose end is queued but not yet moved by Update, as their
            // records are still here. Events come out grouped by source id, not in order of
            // starting.
            record.wasStopped = true;
            pending_.push_back(record);
        }
    }
    registrations_.clear();
    // Must be emptied together with registrations_: an id left behind would make Update take the
    // front of an empty queue.
    finished_.clear();
}

void EndOfPlaybackManager::Clear() {
    MutexLock lock(&lock_);
    registrations_.clear();
    finished_.clear();
    pending_.clear();
}

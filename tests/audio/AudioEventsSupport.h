/*
 * Turns the events that the end-of-playback manager posts into plain records that tests can
 * compare. While a RecordedEnds lives, RecordEnd is the poster and copies each event's map into
 * the list behind PostedEnds. That list is shared by the whole program and cleared by each new
 * RecordedEnds, so two must not live at once.
 */
#pragma once

#include "audio/EndOfPlaybackManager.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"
#include "runtime/values/Value.h"

#include <vector>

// The playback-ended events that the manager posted, read out of their maps.
struct PostedEnd {
    int32_t subtype;
    double soundId;
    double assetId;
    double wasStopped;
};

inline std::vector<PostedEnd>& PostedEnds() {
    static std::vector<PostedEnd> posted;
    return posted;
}

// Gives -1.0 for a missing key, which looks the same as a stored -1.
inline double MapNumber(CDS_Map* map, const char* key) {
    RValue name;
    Value_InitString(&name, key);
    const DS_MapEntry* entry = map->Find(&name);
    Value_Free(&name);
    return entry ? entry->value.real : -1.0;
}

inline void RecordEnd(int32_t handle, int32_t subtype) {
    CDS_Map* map = DS_GetMap(handle);
    PostedEnds().push_back({subtype, MapNumber(map, "sound_id"), MapNumber(map, "asset_id"), MapNumber(map, "was_stopped")});
    // The poster has to destroy the map it is handed.
    DS_DestroyMapByIndex(handle);
}

// Posts into PostedEnds while it lives.
class RecordedEnds {
public:
    RecordedEnds() {
        PostedEnds().clear();
        EndOfPlayback_SetPoster(RecordEnd);
    }
    ~RecordedEnds() {
        // The poster goes first, so that nothing handed out by the flush below is recorded.
        EndOfPlayback_SetPoster(nullptr);
        EndOfPlayback().FlushAll();
        EndOfPlayback().Update();
        EndOfPlayback_SetSourceTable(nullptr, 0);
    }
    const std::vector<PostedEnd>& Posted() const { return PostedEnds(); }
};

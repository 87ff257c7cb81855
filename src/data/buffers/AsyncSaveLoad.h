#pragma once

#include "data/buffers/BufferManager.h"
#include "network/AsyncRequest.h"

#include <cstdint>
#include <string>
#include <vector>

// Buffers saved to files and files loaded into buffers in the background. A request is one entry
// on the async request list: the pass over that list does its file work on the main thread the
// first time it meets it and then calls its finishing callback, whose answer becomes the Save-Load
// event (Other 72). Saves and loads may be gathered into a named group whose files lie in a folder
// of that name in the save area. The group state is the main thread's; requests may be started
// from any thread when they leave the group lists alone (the zip jobs do).

// The async subtype of save and load events.
inline constexpr int32_t ASYNC_SAVE_LOAD_SUBTYPE = 72;

// One file of a request.
struct AsyncSaveLoadEntry {
    int32_t bufferIndex = -1;
    BufferHold hold{-1, 0};  // loads: the buffer the file is poured into, held while pending
    std::string fileName;
    std::vector<uint8_t> bytes;  // saves: the bytes to write, copied when the save was asked for
    int32_t size = 0;            // loads: how many bytes of the file to take; negative: all
    int32_t offset = 0;          // loads: where they go in the buffer
    void* userData = nullptr;    // the zip functions' own record
    bool skip = false;           // passed over: nothing is read or written for it
};

// Called once on the main thread when the request has finished: sets the async_load map (-1 for
// none) and answers the event subtype; below 60 no event is posted.
using AsyncSaveLoadCallback = AsyncProcessCallback;

class ASYNC_SAVE_LOAD_REQ_CONTEXT final : public HTTP_REQ_CONTEXT {
public:
    // Linked into the request list; made under the list lock by AsyncSaveLoad_Start.
    ASYNC_SAVE_LOAD_REQ_CONTEXT(std::vector<AsyncSaveLoadEntry> entries, const char* groupName, bool isSave,
                                AsyncSaveLoadCallback callback);
    // Lets go of the buffers its loads still hold.
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override;

    std::vector<AsyncSaveLoadEntry> entries;  // in the order in which they are processed
    std::string groupName;  // "default" outside a group, empty for the zip functions' requests
    bool isSave;
    int32_t status = 1;  // 0 once a file failed
};

// Saves the buffer's range (clamped to its used bytes; a negative size: up to the end of them).
// Grouped calls join an open group (answering -1) or start a request alone; ungrouped calls (the
// zip functions) start one with their own callback and group name. The request id, or -1.
int32_t Buffer_SaveAsync(int32_t buffer, const char* fileName, int32_t offset, int32_t size,
                         AsyncSaveLoadCallback callback, void* userData, bool grouped, const char* groupName);

// Loads `size` bytes of the file (negative: all) into the buffer at `offset`; the buffer is held
// until the request has finished. Otherwise as Buffer_SaveAsync.
int32_t Buffer_LoadAsync(int32_t buffer, const char* fileName, int32_t offset, int32_t size,
                         AsyncSaveLoadCallback callback, void* userData, bool grouped, const char* groupName);

// A group is open.
bool Buffer_IsGroupOpen();

// Starts a request over the entries (taken over): its id, or -1 when a load of several files mixes
// the game's files with the save area's (the entries are then dropped and their buffers let go).
// A null callback is AsyncSaveLoad_Finish. Any thread: the group lists are left alone.
int32_t AsyncSaveLoad_Start(bool isSave, std::vector<AsyncSaveLoadEntry> entries, const char* groupName,
                            AsyncSaveLoadCallback callback);

// The request's per-frame work: every file at once, then the request is finished.
void AsyncSaveLoad_Process(HTTP_REQ_CONTEXT* record);

// The default finishing callback: {"id", "status", "error"} as the Save-Load event.
int32_t AsyncSaveLoad_Finish(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapId);

// Opens a group: reported and nothing opened while one is open, for a name with whitespace or a
// slash, and for a name whose folder would not lie inside the save area (such as "..").
void Buffer_GroupBegin(const char* name);

// Starts the open group's request: its id, or -1 (reported) without a group, for a refused load
// and for an empty group, which stays open. The group closes once its request was asked for.
int32_t Buffer_GroupEnd();

// Closes any open group and drops what it gathered, letting go of the loads' buffers.
void Buffer_ResetGroup();

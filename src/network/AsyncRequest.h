#pragma once

#include "runtime/threads/Mutex.h"

#include <cstdint>

class CDS_Map;
class HTTP_REQ_CONTEXT;

// Background work reaches scripts through one list of request records: HTTP requests, buffer
// loads and saves, dialogs and plain posted events. Once a frame the main thread's async pass
// turns each finished record into one Other event of its async subtype, with async_load naming
// the record's results map. Any thread may make records and post events.

// Builds the results map, stores its id through mapId (-1 for none) and answers the async subtype.
using AsyncProcessCallback = int32_t (*)(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapId);
// Releases the producer's payload after delivery.
using AsyncCleanupCallback = void (*)(HTTP_REQ_CONTEXT* record);
// Runs on every walk of the pass while the record is listed.
using AsyncPerFrameCallback = void (*)(HTTP_REQ_CONTEXT* record);

enum AsyncRequestState : int32_t {
    ASYNC_STATE_CREATED = 1,
    ASYNC_STATE_RECEIVING = 3,  // progress events while data arrives
    ASYNC_STATE_FINISHED = 7,   // delivered by the next pass
};

class HTTP_REQ_CONTEXT {
public:
    // Makes the record and links it into the list: behind the last record when appendAtTail is
    // set, else at the head. A positive buffer size allocates that many bytes, filled with 0xff.
    HTTP_REQ_CONTEXT(const char* url, int32_t bufferSize, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
                     void* userData, bool appendAtTail);
    // Frees the buffer, the url copy and the header map; does not unlink the record.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* next = nullptr;
    uint8_t* buffer = nullptr;
    void* userData = nullptr;
    char* url = nullptr;
    AsyncProcessCallback process = nullptr;
    AsyncCleanupCallback cleanup = nullptr;
    AsyncPerFrameCallback perFrame = nullptr;
    bool active = true;
    int32_t state = ASYNC_STATE_CREATED;
    int32_t id = 0;
    int32_t httpStatus = 200;
    int32_t headerMap = -1;  // response headers
    int32_t bufferSize = 0;
    int32_t bytesReceived = 0;
    int32_t contentLength = -1;  // -1 until a length is reported

private:
    uint64_t headersSerial_ = 0;  // of the map made for headerMap, to tell it from a later one in its slot
};

// The payload of a posted event.
struct AsyncMapEvent {
    int32_t mapId;
    int32_t subtype;
    int32_t bufferId;  // -1 when no buffer is handed over
};

// The list's head, null when empty. Read and changed under the list lock only.
extern HTTP_REQ_CONTEXT* AsyncRequestQueue;
// "HttpMutex", the list lock, taken before DsMutex; made on first use by whichever thread.
Mutex* Async_HttpMutex();
// Numbers every record made, of whatever kind, from 0; changed under the list lock.
extern int32_t Async_RequestIdCounter;
// The map of the async event being dispatched (what async_load reads); -1 otherwise. Main thread.
extern int32_t Async_LoadMap;

// Posts a finished record that delivers the map as the subtype's event; the map (and the buffer,
// for the second form) then belong to the event and are destroyed after it.
HTTP_REQ_CONTEXT* Async_PostMapEvent(int32_t mapId, int32_t subtype);
HTTP_REQ_CONTEXT* Async_PostMapEventWithBuffer(int32_t mapId, int32_t bufferId, int32_t subtype);

// Takes the record out of the list, given the record before it (null for the head); the caller
// holds the list lock. Every removal goes through here, which keeps the list's tail.
void Async_Unlink(HTTP_REQ_CONTEXT* previous, HTTP_REQ_CONTEXT* record);

// Unlinks and deletes the record without delivering it; a record not in the list is left alone.
void HTTP_RemoveRequest(HTTP_REQ_CONTEXT* record);

// Deletes every record undelivered (shutdown): nothing of this game reaches the next one. The
// maps and buffers handed to posted events go with the data structures and buffers.
void Async_DiscardRequests();

// The serial of the map in that slot, 0 for none: what Async_DestroyResultsMap is given.
uint64_t Async_ResultsMapSerial(int32_t mapId);
// Destroys a delivered results map, unless its slot has been given to another map meanwhile (a
// handler destroyed it and made a new one, which may even sit at the freed one's address).
void Async_DestroyResultsMap(int32_t mapId, uint64_t deliveredSerial);

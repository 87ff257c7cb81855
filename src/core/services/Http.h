#pragma once

#include <cstdint>

// The least of the HTTP client that the sprite loader calls, until requests go out over the
// network: every GET completes on the main thread at the next async pass, with no data and status
// 0, as a request that reached no server.

struct HttpResult {
    int32_t status;        // the HTTP status; 0 when no server answered
    const uint8_t* data;   // the body, null when there is none
    int32_t size;
    const char* url;
};

// Runs on the main thread with the result and the caller's record; builds the results map (its id
// through mapId, -1 for none) and answers the async event subtype to post, or -1 for none.
using HttpCompletion = int32_t (*)(const HttpResult& result, void* record, int32_t* mapId);
// Frees the caller's record once the request is over, delivered or discarded.
using HttpRecordDeleter = void (*)(void* record);

// Starts a GET of the URL; kind numbers the caller (the sprite loader passes 5). False, with the
// record freed, for a missing URL or completion.
bool HTTP_StartGet(const char* url, int32_t kind, HttpCompletion completion, HttpRecordDeleter deleter, void* record);

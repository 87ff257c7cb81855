#pragma once

#include "network/AsyncRequest.h"

#include <cstdint>
#include <string>

// HTTP requests in the background. Each request is a record in the async list; it runs on a worker
// thread of its own, at most kHttpMaxWorkers at a time, later ones waiting in the list and starting
// oldest first. The main thread's async pass reaps ended workers and delivers their records as HTTP
// events through the caller's process step, with progress events while the body arrives.

inline constexpr int32_t kHttpMaxWorkers = 8;
inline constexpr int32_t kHttpInitialBufferSize = 131072;

// The states of an HTTP record beside the common ones of the async list.
enum HttpRequestState : int32_t {
    HTTP_STATE_SENDING = 5,         // opened and being sent
    HTTP_STATE_SENDING_POST = 6,    // a general request with the method "POST", being sent
    HTTP_STATE_WAITING_POST = 8,    // waiting for a free worker
    HTTP_STATE_WAITING_GET = 9,
    HTTP_STATE_WAITING_REQUEST = 10,
};

// The limits every request keeps; tests shorten the times.
struct HttpSettings {
    long connectSeconds = 60;
    long stallSeconds = 30;  // a transfer that moves no byte this long fails
    int64_t maxResponseBytes = int64_t(64) << 20;
    int64_t maxHeaderBytes = int64_t(1) << 20;
};
HttpSettings& HTTP_Settings();

enum class HttpRequestKind { Get, Post, General };

// A GET or a form POST. The body to send is held apart from the buffer that receives the
// response, so that an early answer can never overwrite bytes still being sent.
class HTTP_REQ_CONTEXT_WIN32 : public HTTP_REQ_CONTEXT {
public:
    HTTP_REQ_CONTEXT_WIN32(const char* url, int32_t bufferSize, AsyncProcessCallback process,
                           AsyncCleanupCallback cleanup, void* userData, const void* body, int32_t bodyLength,
                           HttpRequestKind kind);
    // A record deleted undelivered (removed, or discarded at shutdown) still releases its caller's data.
    ~HTTP_REQ_CONTEXT_WIN32() override;

    const HttpRequestKind kind;
    uint8_t* body = nullptr;
    int32_t bodyLength = 0;
    std::string errorText;  // "<step>: <reason>\n" of the first failure, empty until then
};

// Any method, with its own header lines.
class HTTP_REQ_CONTEXT_FULL : public HTTP_REQ_CONTEXT_WIN32 {
public:
    HTTP_REQ_CONTEXT_FULL(const char* url, const char* method, const char* headers, const void* body,
                          int32_t bodyLength, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
                          void* userData, bool noCookies);

    std::string method;
    std::string headers;
    bool noCookies;
};

// Each starts a request and answers its record's id, or -1 when none was made (the client could
// not be set up). A record that finds every worker busy waits in the list.
int32_t HTTP_StartGet(const char* url, int32_t unused, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
                      void* userData);
int32_t HTTP_StartPost(const char* url, const char* body, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
                       void* userData);
// A body length below 0 sends the body as text up to its terminator; else that many bytes as given.
int32_t HTTP_StartRequest(const char* url, const char* method, const char* headers, const void* body,
                          AsyncProcessCallback process, AsyncCleanupCallback cleanup, void* userData,
                          int32_t bodyLength, bool noCookies);

// Set by the script builtins (cleared only by tests): from then on the reaper logs request errors
// as "HttpError:" lines.
void HTTP_SetUsed(bool used);
bool HTTP_IsUsed();

// Fills the record's header map from a raw header block under DsMutex: each line holding ": "
// gives a key and a value (both text); other lines, such as the status line, are skipped, and a
// key already present keeps its first value.
void HTTP_SetResponseHeaders(HTTP_REQ_CONTEXT* record, const char* headerBlock, size_t length);

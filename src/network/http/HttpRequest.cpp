/*
 * Turns each start call into a heap record with its own copy of the body to send, then passes it
 * to HTTP_StartWorker. The shared client must be ready first and a text body must fit a 32-bit
 * length; otherwise the caller gets -1, no record exists and neither callback runs. While the
 * request runs, its worker fills the record's header map through HTTP_SetResponseHeaders. The
 * record's destructor runs the caller's cleanup step.
 */
#include "network/http/HttpRequest.h"

#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DsMutex.h"
#include "network/http/HttpWorkers.h"
#include "platform/http/HttpTransfer.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <atomic>
#include <cstring>
#include <string_view>

namespace {

std::atomic<bool> s_used{false};

// Gives the record its own bytes, so the caller may release the body as soon as the start call
// returns. A null body or a length of 0 or less gives null.
uint8_t* CopyBody(const void* body, int32_t length) {
    if (!body || length <= 0) return nullptr;
    auto* copy = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(length), __FILE__, __LINE__, false));
    std::memcpy(copy, body, size_t(length));
    return copy;
}

// The length of a body sent as text up to its terminator; false when it is too long to send.
bool TextLength(const char* text, int32_t* length) {
    const size_t size = std::strlen(text);
    if (size > size_t(INT32_MAX)) return false;
    *length = int32_t(size);
    return true;
}

// The shared client, made on first use; when it cannot be made no request can start.
bool ClientReady() {
    std::string error;
    if (HttpTransfer_Setup(&error)) return true;
    g_DebugConsole->Output("InternetOpen: %s\n", error.c_str());
    return false;
}

// The id is read first: once a worker has the record, the main thread may deliver and delete it.
int32_t Start(HTTP_REQ_CONTEXT_WIN32* record) {
    const int32_t id = record->id;
    HTTP_StartWorker(record);
    return id;
}

}  // namespace

HttpSettings& HTTP_Settings() {
    static HttpSettings settings;
    return settings;
}

// Members are set in declaration order, so bodyLength can test the body just copied: a null body
// passed with length 10 ends up with length 0.
HTTP_REQ_CONTEXT_WIN32::HTTP_REQ_CONTEXT_WIN32(const char* urlText, int32_t size, AsyncProcessCallback processStep,
                                               AsyncCleanupCallback cleanupStep, void* data, const void* bodyBytes,
                                               int32_t length, HttpRequestKind requestKind)
    : HTTP_REQ_CONTEXT(urlText, size, processStep, cleanupStep, data, false), kind(requestKind),
      body(CopyBody(bodyBytes, length)), bodyLength(body ? length : 0) {}

// The cleanup step runs while the common record fields and the body still exist. For a
// HTTP_REQ_CONTEXT_FULL the method and headers are already destroyed by then, so the step must not
// read them.
HTTP_REQ_CONTEXT_WIN32::~HTTP_REQ_CONTEXT_WIN32() {
    if (cleanup) cleanup(this);
    MemoryManager_Free(body);
}

HTTP_REQ_CONTEXT_FULL::HTTP_REQ_CONTEXT_FULL(const char* urlText, const char* methodText, const char* headerText,
                                             const void* bodyBytes, int32_t length, AsyncProcessCallback processStep,
                                             AsyncCleanupCallback cleanupStep, void* data, bool skipCookies)
    : HTTP_REQ_CONTEXT_WIN32(urlText, kHttpInitialBufferSize, processStep, cleanupStep, data, bodyBytes, length,
                             HttpRequestKind::General),
      method(methodText ? methodText : "GET"), headers(headerText ? headerText : ""), noCookies(skipCookies) {}

int32_t HTTP_StartGet(const char* url, int32_t, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
                      void* userData) {
    if (!ClientReady()) return -1;
    return Start(new HTTP_REQ_CONTEXT_WIN32(url, kHttpInitialBufferSize, process, cleanup, userData, nullptr, 0,
                                            HttpRequestKind::Get));
}

int32_t HTTP_StartPost(const char* url, const char* body, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
                       void* userData) {
    // Stays 0 for a null body, which skips the measuring.
    int32_t length = 0;
    if (!ClientReady() || (body && !TextLength(body, &length))) return -1;
    return Start(new HTTP_REQ_CONTEXT_WIN32(url, kHttpInitialBufferSize, process, cleanup, userData, body, length,
                                            HttpRequestKind::Post));
}

int32_t HTTP_StartRequest(const char* url, const char* method, const char* headers, const void* body,
                          AsyncProcessCallback process, AsyncCleanupCallback cleanup, void* userData,
                          int32_t bodyLength, bool noCookies) {
    // A negative length is replaced by the measured one, so the text "a=1" with -1 sends 3 bytes.
    if (!ClientReady() || (body && bodyLength < 0 && !TextLength(static_cast<const char*>(body), &bodyLength)))
        return -1;
    return Start(new HTTP_REQ_CONTEXT_FULL(url, method, headers, body, bodyLength, process, cleanup, userData, noCookies));
}

void HTTP_SetUsed(bool used) { s_used.store(used); }
bool HTTP_IsUsed() { return s_used.load(); }

void HTTP_SetResponseHeaders(HTTP_REQ_CONTEXT* record, const char* headerBlock, size_t length) {
    DsMutexLock lock;
    CDS_Map* map = DS_MapTable.Get(record->headerMap);
    if (!map) return;
    std::string_view rest(headerBlock, length);
    while (!rest.empty()) {
        // Either line-end character ends a line, so the pair yields an extra empty line that the
        // colon test skips: "A: 1\r\nB: 2" is read as "A: 1", "" and "B: 2".
        const size_t end = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const size_t colon = line.find(": ");
        if (colon == std::string_view::npos) continue;
        // The views are not terminated, hence the string copies.
        map->AddKeyValue(std::string(line.substr(0, colon)).c_str(), 0, std::string(line.substr(colon + 2)).c_str());
    }
}

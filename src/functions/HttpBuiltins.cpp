/*
 * Starts HTTP requests for scripts and later turns each finished request into a result map for the
 * HTTP event. A builtin checks the URL, picks a process callback and hands both to the request
 * layer, so the script gets only an id at once, or -1 when nothing was started. When the answer is
 * in, the callback builds the map and returns the event number. Data that a callback needs travels
 * as the request's user data: a started request frees it through its cleanup callback, while a
 * builtin whose start failed must free it itself.
 */
#include "functions/HttpBuiltins.h"

#include "data/buffers/BufferCopy.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/files/Directory.h"
#include "data/files/LoadSave.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"
#include "data/structures/DsMutex.h"
#include "functions/BuiltinResults.h"
#include "functions/ValueTexts.h"
#include "network/http/HttpRequest.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace {

// The event number that each process callback returns along with its map.
constexpr int32_t kHttpEvent = 62;
constexpr int kPathCapacity = 1024;

// Only these schemes are fetched; the test is case-sensitive.
bool IsHttpUrl(const char* url) { return url && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0); }

// A header name: a token of visible characters without a colon.
bool IsHeaderName(const std::string& key) {
    // Control characters and the space sort at or below ' ', so one comparison refuses them all,
    // line breaks included. The colon is refused because it ends the name in a header line.
    return !key.empty() && std::none_of(key.begin(), key.end(), [](char c) { return c <= ' ' || c == ':' || c == 0x7f; });
}

// The zero byte counts as a break because the header block is passed on as a C string, which would
// end there and lose the lines after it.
bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos || text.find('\0') != std::string::npos; }

// Each entry is a key, a number and a text, with the number or the text filled in. The leading 6
// must match the count of such triples. A null url is replaced by "" because a null text marks a
// number entry.
int32_t TextResultMap(const HTTP_REQ_CONTEXT* record, const char* result, double status) {
    return DS_CreateMapFromPairs(6, "id", double(record->id), nullptr, "url", 0.0, record->url ? record->url : "",
                                 "result", 0.0, result, "http_status", double(record->httpStatus), nullptr,
                                 "response_headers", double(record->headerMap), nullptr, "status", status, nullptr);
}

// The response as text, "status" 0 when any byte came.
int32_t HTTP_ProcessTextResult(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId) {
    // A copy by length supplies the terminator that the raw buffer need not have. A negative count
    // is raised to 0 first, since as a size_t it would become a huge length. The map takes the
    // text as a C string, so it ends at the first zero byte of the response.
    const std::string text(reinterpret_cast<const char*>(record->buffer), size_t(std::max(record->bytesReceived, 0)));
    *mapId = TextResultMap(record, text.c_str(), record->bytesReceived > 0 ? 0.0 : -1.0);
    return kHttpEvent;
}

// What a file download carries: the script's name, written into the save area, and its resolved path.
struct FileTarget {
    // The name as the script gave it, which the save-file writer takes.
    std::string name;
    // The resolved path, reported to the script as "result".
    std::string path;
};

// The response written whole to the file; "status" 0 when the file was written.
int32_t HTTP_ProcessFileResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapId) {
    const auto* target = static_cast<const FileTarget*>(userData);
    // Success is judged by the write and not by the byte count, so an empty response that was
    // written still gives "status" 0, unlike a text result.
    const bool written = LoadSave_WriteSaveFile(target->name.c_str(), record->buffer, std::max(record->bytesReceived, 0));
    *mapId = TextResultMap(record, target->path.c_str(), written ? 0.0 : -1.0);
    return kHttpEvent;
}

// Cleanup callback for http_get_file: the request owns the target once it has started.
void DeleteFileTarget(HTTP_REQ_CONTEXT* record) { delete static_cast<FileTarget*>(record->userData); }

// The response copied into the held buffer at its position, which moves to the copy's end. A
// buffer freed meanwhile receives nothing, and the map still comes.
int32_t HTTP_ProcessBufferResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapId) {
    // The hold was made when the request started; the buffer is looked up through it again now, as
    // the script may have freed it in between.
    const auto* hold = static_cast<const BufferHold*>(userData);
    const int32_t bytes = std::max(record->bytesReceived, 0);
    double position = 0;
    if (IBuffer* buffer = Buffer_GetHeld(*hold)) {
        if (bytes > 0) {
            // The last argument group lets the copy extend only a buffer_grow buffer. With the
            // position at 10 and 5 bytes copied, the position ends at 15.
            const int end = Buffer_CopyMemory(buffer, record->buffer, bytes, 0, bytes, buffer->position,
                                              buffer->type == buffer_grow, false, false);
            // A negative end means the copy failed, and the position stays where it was.
            if (end >= 0) buffer->position = end;
        }
        // Here "result" is a buffer position and not text; it stays 0 when the buffer is gone.
        position = buffer->position;
    }
    *mapId = DS_CreateMapFromPairs(8, "id", double(record->id), nullptr, "url", 0.0, record->url ? record->url : "",
                                   "result", position, nullptr, "http_status", double(record->httpStatus), nullptr,
                                   "response_headers", double(record->headerMap), nullptr, "contentLength",
                                   double(bytes), nullptr, "sizeDownloaded", double(bytes), nullptr, "status",
                                   bytes > 0 ? 0.0 : -1.0, nullptr);
    return kHttpEvent;
}

// Cleanup callback for a request that answers into a buffer. The hold is given back before the
// object that describes it is deleted.
void ReleaseBuffer(HTTP_REQ_CONTEXT* record) {
    auto* hold = static_cast<BufferHold*>(record->userData);
    Buffer_Release(*hold);
    delete hold;
}

void http_get(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    HTTP_SetUsed(true);
    const char* url = Value_GetArgString(args, 0);
    Value_SetReal(&result, IsHttpUrl(url) ? HTTP_StartGet(url, 0, HTTP_ProcessTextResult, nullptr, nullptr) : -1);
}

void http_get_file(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    HTTP_SetUsed(true);
    // The answer is set to -1 first, so the early return below needs no result of its own. Nothing
    // is allocated before that return either.
    Value_SetReal(&result, -1);
    const char* url = Value_GetArgString(args, 0);
    const char* name = Value_GetArgString(args, 1);
    char path[kPathCapacity];
    if (!IsHttpUrl(url) || !name || LoadSave_ResolveSavePath(path, sizeof path, name) != 0 || !*path) return;
    // The folders exist from the request on, as the script may list them before the answer.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!folder.empty()) Directory_Create(folder.c_str());
    // Both texts are copied into strings, because the local path array is gone by the time the
    // answer arrives.
    auto* target = new FileTarget{name, path};
    const int32_t id = HTTP_StartGet(url, 0, HTTP_ProcessFileResult, DeleteFileTarget, target);
    // A request that did not start runs no cleanup, so the target is still owned here.
    if (id < 0) delete target;
    Value_SetReal(&result, id);
}

void http_post_string(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    HTTP_SetUsed(true);
    const char* url = Value_GetArgString(args, 0);
    const char* body = Value_GetArgString(args, 1);
    Value_SetReal(&result, IsHttpUrl(url) ? HTTP_StartPost(url, body, HTTP_ProcessTextResult, nullptr, nullptr) : -1);
}

// The fourth argument decides what is sent and where the answer goes. A non-empty string or a
// buffer with used bytes becomes the body, and the answer comes as text. An empty buffer is no
// body but the place the response is written to.
void http_request(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    HTTP_SetUsed(true);
    Value_SetReal(&result, -1);
    const char* url = Value_GetArgString(args, 0);
    const char* method = Value_GetArgString(args, 1);
    const int32_t headerMap = Value_GetArgInt32(args, 2);
    const bool stringBody = Value_Kind(&args[3]) == VALUE_STRING && Value_GetArgString(args, 3) &&
                            *Value_GetArgString(args, 3);
    IBuffer* buffer = stringBody ? nullptr : Buffer_Get(Value_GetArgInt32(args, 3));
    // -1 stands for no length yet. A filled buffer starts with its used size, which a
    // "Content-Length" in the header map can only lower.
    int32_t contentLength = buffer && buffer->usedSize != 0 ? buffer->usedSize : -1;
    bool hasCookie = false;
    const std::string headers = HTTP_HeadersText(headerMap, &contentLength, &hasCookie);
    if (!IsHttpUrl(url)) return;
    const void* body = nullptr;
    int32_t bodySize = -1;
    AsyncProcessCallback process = HTTP_ProcessTextResult;
    AsyncCleanupCallback cleanup = nullptr;
    BufferHold* hold = nullptr;
    if (stringBody) {
        const char* text = Value_GetArgString(args, 3);
        // The length is capped before the cast, so a longer text can't turn into a negative size.
        const auto length = int32_t(std::min<size_t>(std::strlen(text), INT32_MAX));
        body = text;
        // For the text "hello" and a "Content-Length" of 4, contentLength is 4 and 4 bytes are
        // sent; a header of 9 still sends 5.
        bodySize = contentLength < 0 ? length : std::min(contentLength, length);
    } else if (buffer && buffer->usedSize > 0) {
        body = buffer->data;
        bodySize = std::min(contentLength, buffer->usedSize);
    } else if (buffer) {
        // The hold keeps track of the buffer until the answer comes. From here on each path must
        // release it, through ReleaseBuffer or the failure branch below.
        hold = new BufferHold(Buffer_Hold(Value_GetArgInt32(args, 3)));
        process = HTTP_ProcessBufferResult;
        cleanup = ReleaseBuffer;
    }
    const int32_t id = HTTP_StartRequest(url, method ? method : "GET", headers.c_str(), body, process, cleanup, hold,
                                         body ? bodySize : 0, hasCookie);
    // ReleaseBuffer does not run for a request that failed to start, so its two steps are repeated
    // here.
    if (id < 0 && hold) {
        Buffer_Release(*hold);
        delete hold;
    }
    Value_SetReal(&result, id);
}

// The cross-origin setting is not stored: the setter ignores its argument and this getter answers
// the empty string whatever was set.
void http_get_request_crossorigin(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Result_SetText(result, ""); }
void http_set_request_crossorigin(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {}

// The last number is the argument count and must cover the highest index the function reads, such
// as args[3] in http_request.
constexpr BuiltinFunctionRecord kHttpBuiltins[] = {
    {"http_post_string", http_post_string, 2},
    {"http_get", http_get, 1},
    {"http_get_file", http_get_file, 2},
    {"http_request", http_request, 4},
    {"http_get_request_crossorigin", http_get_request_crossorigin, 0},
    {"http_set_request_crossorigin", http_set_request_crossorigin, 1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> HTTP_Builtins{kHttpBuiltins};

// Walks the map twice: the smallest length must be known before a "Content-Length" line is
// written, and the entries may come in any order.
std::string HTTP_HeadersText(int32_t mapIndex, int32_t* contentLength, bool* hasCookie) {
    // Held over both walks, so the map can't change between settling the length and writing the
    // lines.
    DsMutexLock lock;
    const CDS_Map* map = DS_MapTable.Get(mapIndex);
    if (!map) return "";
    for (const DS_MapEntry* entry = map->FindFirst(); entry; entry = map->FindNext(&entry->key)) {
        if (Value_Kind(&entry->key) != VALUE_STRING) continue;
        const std::string key = ValueTexts_Of(&entry->key);
        if (strcasecmp(key.c_str(), "Content-Length") == 0) {
            const long long value = std::strtoll(ValueTexts_Of(&entry->value).c_str(), nullptr, 10);
            // strtoll stops at the ends of long long, and the clamp then fits the value into 32
            // bits. Starting from -1, entries of 50 and 20 give 50 and then 20.
            const int32_t length = int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
            *contentLength = *contentLength < 0 ? length : std::min(*contentLength, length);
        } else if (strcasecmp(key.c_str(), "Cookie") == 0) {
            *hasCookie = true;
        }
    }
    std::string text;
    for (const DS_MapEntry* entry = map->FindFirst(); entry; entry = map->FindNext(&entry->key)) {
        const std::string key = ValueTexts_Of(&entry->key);
        const bool exactLength = Value_Kind(&entry->key) == VALUE_STRING && key == "Content-Length";
        // The settled length replaces the script's own: with a buffer of 40 used bytes, a
        // "Content-Length" of 100 is written as 40.
        const std::string value = exactLength ? std::to_string(*contentLength) : ValueTexts_Of(&entry->value);
        if (!IsHeaderName(key) || HasLineBreak(value)) {
            // A key with a line break is shown as "?", so that it can't split the console line.
            g_DebugConsole->Output("http_request: header \"%s\" left out: not a header name or a line break in it\n",
                                   HasLineBreak(key) ? "?" : key.c_str());
            continue;
        }
        text += key + ": " + value + "\r\n";
    }
    return text;
}

#include "network/http/HttpWorkers.h"

#include "platform/http/HttpTransfer.h"
#include "platform/http/HttpUrl.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr const char* kFormContentType = "Content-Type: application/x-www-form-urlencoded\r\n";

// A running worker. It marks itself ended as its last act, so that the reaper's join returns at once.
struct WorkerSlot {
    HTTP_REQ_CONTEXT_WIN32* record;
    std::atomic<bool> ended{false};
    std::thread thread;
};

// The worker table, guarded by HttpMutex: handlers run by the async pass, which holds that lock,
// start requests, so the table cannot have a lock of its own taken before it.
std::vector<std::unique_ptr<WorkerSlot>> s_workers;

// Fields that the async pass reads while the worker runs are written under the list lock.
template <typename Change>
void Publish(Change change) {
    MutexLock lock(Async_HttpMutex());
    change();
}

void SetError(HTTP_REQ_CONTEXT_WIN32* record, const char* step, const std::string& reason) {
    if (record->errorText.empty()) record->errorText = std::string(step) + ": " + reason + "\n";
}

// Grows the response buffer to at least the size given, keeping its bytes.
void GrowBuffer(HTTP_REQ_CONTEXT* record, int64_t size) {
    record->buffer = static_cast<uint8_t*>(MemoryManager_Realloc(record->buffer, size_t(size), __FILE__, __LINE__));
    record->bufferSize = int32_t(size);
}

// Takes the response into the record: the status and headers, then the body into the buffer,
// which starts at the content length when one is given and grows by half again otherwise. A
// response past the size cap fails, declared or received.
class ResponseSink final : public HttpTransferSink {
public:
    explicit ResponseSink(HTTP_REQ_CONTEXT_WIN32* record) : record_(record), cap_(HTTP_Settings().maxResponseBytes) {}

    const char* OnResponseHead(int32_t status, const std::string& headerBlock, int64_t contentLength) override {
        HTTP_SetResponseHeaders(record_, headerBlock.data(), headerBlock.size());
        if (contentLength > cap_) return TooLarge();
        if (contentLength >= 0 && record_->bufferSize <= contentLength) GrowBuffer(record_, contentLength + 1);
        Publish([&] {
            record_->httpStatus = status;
            record_->contentLength = contentLength >= 0 ? int32_t(contentLength) : -1;
            record_->state = ASYNC_STATE_RECEIVING;
        });
        return nullptr;
    }

    const char* OnBody(const uint8_t* bytes, size_t count) override {
        const int64_t received = record_->bytesReceived;
        if (received + int64_t(count) > cap_) return TooLarge();
        if (record_->bufferSize - received < int64_t(count))
            GrowBuffer(record_, std::max(received + int64_t(count), std::min(int64_t(record_->bufferSize) * 3 / 2, cap_)));
        std::memcpy(record_->buffer + received, bytes, count);
        Publish([&] { record_->bytesReceived = int32_t(received + int64_t(count)); });
        return nullptr;
    }

private:
    const char* TooLarge() {
        message_ = "response larger than " + std::to_string(cap_) + " bytes";
        return message_.c_str();
    }

    HTTP_REQ_CONTEXT_WIN32* record_;
    int64_t cap_;
    std::string message_;
};

const char* StepName(HttpTransferStep step) {
    switch (step) {
        case HttpTransferStep::Connect: return "InternetConnect";
        case HttpTransferStep::Read: return "InternetReadFile";
        default: return "HttpSendRequest";
    }
}

// The state of a request being sent: a general one with another method than GET or POST keeps its state.
int32_t SendingState(const HTTP_REQ_CONTEXT_WIN32* record, int32_t current) {
    if (record->kind != HttpRequestKind::General) return HTTP_STATE_SENDING;
    const std::string& method = static_cast<const HTTP_REQ_CONTEXT_FULL*>(record)->method;
    return method == "POST" ? HTTP_STATE_SENDING_POST : method == "GET" ? HTTP_STATE_SENDING : current;
}

// One worker's whole request; a failure leaves its text in the record.
void RunRequest(HTTP_REQ_CONTEXT_WIN32* record) {
    HTTP_UrlParts parts;
    std::string reason;
    if (!HTTP_CrackUrl(record->url, &parts, &reason) || parts.host.empty() ||
        parts.scheme == HTTP_UrlParts::SCHEME_OTHER) {
        SetError(record, "InternetConnect", reason.empty() ? "only http and https URLs are fetched" : reason);
        return;
    }
    int32_t state = 0;
    Publish([&] { state = record->state = SendingState(record, record->state); });
    HttpTransferRequest request{record->url, "GET", nullptr, record->body, size_t(record->bodyLength), true};
    if (record->kind == HttpRequestKind::Post) {
        request.method = "POST";
        request.headerLines = kFormContentType;
    } else if (record->kind == HttpRequestKind::General) {
        const auto* full = static_cast<const HTTP_REQ_CONTEXT_FULL*>(record);
        request.method = full->method.c_str();
        request.headerLines = full->headers.c_str();
        request.useCookies = !full->noCookies;
    }
    const HttpSettings& settings = HTTP_Settings();
    const HttpTransferLimits limits{settings.maxHeaderBytes, settings.connectSeconds, settings.stallSeconds};
    ResponseSink sink(record);
    const HttpTransferResult result = HttpTransfer_Perform(request, limits, sink);
    if (result.failedStep != HttpTransferStep::None) SetError(record, StepName(result.failedStep), result.errorText);
}

int32_t WaitingState(HttpRequestKind kind) {
    switch (kind) {
        case HttpRequestKind::Get: return HTTP_STATE_WAITING_GET;
        case HttpRequestKind::Post: return HTTP_STATE_WAITING_POST;
        default: return HTTP_STATE_WAITING_REQUEST;
    }
}

bool IsWaiting(int32_t state) {
    return state == HTTP_STATE_WAITING_GET || state == HTTP_STATE_WAITING_POST || state == HTTP_STATE_WAITING_REQUEST;
}

// The oldest HTTP record waiting for a worker: the last in the list, since requests are pushed at its head.
HTTP_REQ_CONTEXT_WIN32* OldestWaiting() {
    HTTP_REQ_CONTEXT_WIN32* oldest = nullptr;
    for (HTTP_REQ_CONTEXT* record = AsyncRequestQueue; record; record = record->next)
        if (record->active && IsWaiting(record->state))
            if (auto* request = dynamic_cast<HTTP_REQ_CONTEXT_WIN32*>(record)) oldest = request;
    return oldest;
}

void LogError(const HTTP_REQ_CONTEXT_WIN32* record) {
    if (!record->errorText.empty() && HTTP_IsUsed()) g_DebugConsole->Output("HttpError:%s", record->errorText.c_str());
}

}  // namespace

void HTTP_StartWorker(HTTP_REQ_CONTEXT_WIN32* record) {
    MutexLock lock(Async_HttpMutex());
    if (int32_t(s_workers.size()) >= kHttpMaxWorkers) {
        record->state = WaitingState(record->kind);
        return;
    }
    record->state = ASYNC_STATE_CREATED;
    auto slot = std::make_unique<WorkerSlot>();
    slot->record = record;
    WorkerSlot* running = slot.get();
    try {
        slot->thread = std::thread([running] {
            RunRequest(running->record);
            running->ended.store(true, std::memory_order_release);
        });
    } catch (const std::system_error& error) {
        // The request ends at once instead of vanishing: its event comes with no bytes.
        SetError(record, "Create Http Thread", error.what());
        LogError(record);
        record->state = ASYNC_STATE_FINISHED;
        return;
    }
    s_workers.push_back(std::move(slot));
}

void HTTP_ReapWorkers() {
    MutexLock lock(Async_HttpMutex());
    for (size_t i = 0; i < s_workers.size();) {
        WorkerSlot& slot = *s_workers[i];
        if (!slot.ended.load(std::memory_order_acquire)) {
            ++i;
            continue;
        }
        slot.thread.join();
        LogError(slot.record);
        slot.record->state = ASYNC_STATE_FINISHED;
        s_workers[i] = std::move(s_workers.back());
        s_workers.pop_back();
    }
    while (int32_t(s_workers.size()) < kHttpMaxWorkers) {
        HTTP_REQ_CONTEXT_WIN32* waiting = OldestWaiting();
        if (!waiting) break;
        HTTP_StartWorker(waiting);
    }
}

void HTTP_StopWorkers() {
    HttpTransfer_SetStopping(true);
    std::vector<std::unique_ptr<WorkerSlot>> stopping;
    {
        MutexLock lock(Async_HttpMutex());
        stopping.swap(s_workers);
    }
    // Joined without the list lock, which the workers take to publish their progress.
    for (const auto& slot : stopping) slot->thread.join();
    {
        MutexLock lock(Async_HttpMutex());
        for (const auto& slot : stopping) slot->record->state = ASYNC_STATE_FINISHED;
    }
    HttpTransfer_SetStopping(false);
}

#include "core/services/Http.h"

#include "network/AsyncRequest.h"

namespace {

// A GET and what its caller gave: the record's deleter runs with the request, whether the async
// pass delivered it or it was discarded at game end.
class PendingGet : public HTTP_REQ_CONTEXT {
public:
    PendingGet(const char* url, HttpCompletion completion, HttpRecordDeleter deleter, void* record)
        : HTTP_REQ_CONTEXT(url, 0, Complete, nullptr, nullptr, true),
          completion_(completion), deleter_(deleter), record_(record) {}
    ~PendingGet() override {
        if (deleter_) deleter_(record_);
    }

private:
    static int32_t Complete(HTTP_REQ_CONTEXT* request, void*, int32_t* mapId) {
        auto* get = static_cast<PendingGet*>(request);
        const HttpResult result{0, nullptr, 0, get->url};
        return get->completion_(result, get->record_, mapId);
    }

    HttpCompletion completion_;
    HttpRecordDeleter deleter_;
    void* record_;
};

}  // namespace

bool HTTP_StartGet(const char* url, int32_t, HttpCompletion completion, HttpRecordDeleter deleter, void* record) {
    if (!url || !completion) {
        if (deleter) deleter(record);
        return false;
    }
    auto* get = new PendingGet(url, completion, deleter, record);
    get->state = ASYNC_STATE_FINISHED;
    return true;
}

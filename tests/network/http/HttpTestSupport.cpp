/*
 * Drives HTTP requests to their end on the test's own thread and keeps what each one showed. SetUp
 * points the static s_outcomes at the running test's vector, because Record is a static callback
 * with no fixture to reach. PumpUntil repeats DeliverFinished, which unlinks finished records,
 * runs their process step and frees them, until the condition holds.
 */
#include "HttpTestSupport.h"

#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DsMutex.h"
#include "network/http/HttpWorkers.h"
#include "platform/http/HttpTransfer.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

std::vector<HttpOutcome>* HttpLayerTest::s_outcomes = nullptr;

void HttpLayerTest::SetUp() {
    TestHttpServer::BypassProxies();
    setenv(kHttpCaFileVariable, TestHttpServer::AuthorityFile().c_str(), 1);
    HTTP_Settings() = HttpSettings{};
    s_outcomes = &outcomes;
}

void HttpLayerTest::TearDown() {
    // Requests end before s_outcomes becomes null, since Record writes through that pointer
    // without checking it.
    Async_DiscardRequests();
    HTTP_Settings() = HttpSettings{};
    s_outcomes = nullptr;
}

int32_t HttpLayerTest::Record(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId) {
    HttpOutcome outcome{record->id, record->httpStatus,
                        std::string(reinterpret_cast<const char*>(record->buffer), size_t(record->bytesReceived)),
                        record->bufferSize, {}, {}};
    if (const auto* request = dynamic_cast<const HTTP_REQ_CONTEXT_WIN32*>(record)) outcome.errorText = request->errorText;
    DsMutexLock lock;
    if (const CDS_Map* map = DS_MapTable.Get(record->headerMap))
        for (const DS_MapEntry* entry = map->FindFirst(); entry; entry = map->FindNext(&entry->key))
            outcome.headers[entry->key.str->text] = entry->value.str->text ? entry->value.str->text : "";
    s_outcomes->push_back(std::move(outcome));
    *mapId = -1;
    return -1;
}

void HttpLayerTest::DeliverFinished() {
    HTTP_ReapWorkers();
    MutexLock lock(Async_HttpMutex());
    // link addresses the pointer that leads to the record, so the head and a middle record are
    // unlinked alike. After a removal link stays put and already leads to the next record.
    for (HTTP_REQ_CONTEXT** link = &AsyncRequestQueue; *link;) {
        HTTP_REQ_CONTEXT* record = *link;
        if (record->state != ASYNC_STATE_FINISHED) {
            link = &record->next;
            continue;
        }
        *link = record->next;
        int32_t map = -1;
        if (record->process) record->process(record, record->userData, &map);
        if (AsyncCleanupCallback cleanup = std::exchange(record->cleanup, nullptr)) cleanup(record);
        delete record;
    }
}

void HttpLayerTest::PumpUntil(const std::function<bool()>& condition) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        // A failed ASSERT returns from PumpUntil only; the calling test carries on with whatever
        // outcomes it has.
        ASSERT_LT(std::chrono::steady_clock::now(), bound) << "the requests did not end";
        DeliverFinished();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void HttpLayerTest::PumpOutcomes(size_t count) { PumpUntil([&] { return outcomes.size() >= count; }); }

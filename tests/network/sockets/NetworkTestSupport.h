#pragma once

#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DsMutex.h"
#include "network/AsyncRequest.h"
#include "network/sockets/NetworkEvents.h"
#include "network/sockets/NetworkSettings.h"
#include "network/sockets/SocketResolve.h"
#include "network/websocket/WebSocketFrame.h"
#include "platform/http/HttpTransfer.h"
#include "runtime/threads/Timing.h"
#include "support/LineRecorder.h"
#include "support/PostedNetworkEvents.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The keys of the networking events posted so far, oldest first; a data event also has "bytes",
// the contents of its buffer.
inline std::vector<std::map<std::string, std::string>> PostedEvents() {
    std::vector<std::map<std::string, std::string>> events;
    MutexLock lock(Async_HttpMutex());
    DsMutexLock dsLock;
    for (HTTP_REQ_CONTEXT* record = AsyncRequestQueue; record; record = record->next) {
        const auto* event = static_cast<const AsyncMapEvent*>(record->userData);
        if (event->subtype != kNetworkingEvent) continue;
        std::map<std::string, std::string> keys;
        if (const CDS_Map* map = DS_MapTable.Get(event->mapId))
            for (const DS_MapEntry* entry = map->FindFirst(); entry; entry = map->FindNext(&entry->key))
                keys[entry->key.str->text] = Value_Kind(&entry->value) == VALUE_STRING ? entry->value.str->text
                                                                                        : std::to_string(int(entry->value.real));
        if (keys.count("buffer"))
            if (const IBuffer* buffer = Buffer_Get(std::stoi(keys["buffer"])))
                keys["bytes"] = std::string(reinterpret_cast<const char*>(buffer->data), size_t(buffer->usedSize));
        events.push_back(keys);
    }
    return events;
}


// Every socket test: lines recorded, a stepped clock that moves 50 ms on every read (so a wait on
// the clock ends after a fixed number of reads), a connect time-out of ten minutes on that clock
// (tests that wait for a time-out shorten it), a resolver that knows no names, the test authority
// trusted, and the settings put back afterwards.
class NetworkTest : public ::testing::Test {
public:
    static constexpr int64_t kClockStep = 50000;
    static constexpr int32_t kLongConnectTimeout = 600000;

protected:

    void SetUp() override {
        previous_ = g_DebugConsole;
        g_DebugConsole = &lines;
        s_clock = 0;
        Timing_SetDevice({[] { return s_clock.fetch_add(kClockStep) + kClockStep; }, [](int64_t due) { s_clock = due; }});
        g_network_connect_timeout = kLongConnectTimeout;
        g_network_async_connect = false;
        Socket_SetResolver([](const char*, uint32_t*) { return 1; });
        setenv(kHttpCaFileVariable, TestHttpServer::AuthorityFile().c_str(), 1);
    }

    void TearDown() override {
        DiscardNetworkEvents();
        Socket_SetResolver(nullptr);
        g_network_connect_timeout = 50000;
        g_network_async_connect = false;
        WebSocket_MessageCap() = size_t(16) << 20;
        Timing_SetDevice({nullptr, nullptr});
        g_DebugConsole = previous_;
    }

    LineRecorder lines;

private:
    static inline std::atomic<int64_t> s_clock{0};
    tagIConsole* previous_ = nullptr;
};

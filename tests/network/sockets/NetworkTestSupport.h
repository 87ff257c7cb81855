#pragma once

#include "network/AsyncRequest.h"
#include "network/sockets/NetworkSettings.h"
#include "network/sockets/SocketResolve.h"
#include "network/websocket/WebSocketFrame.h"
#include "platform/http/HttpTransfer.h"
#include "runtime/threads/Timing.h"
#include "support/LineRecorder.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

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
        Async_DiscardRequests();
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

#include "debuglink/DebugLinkFixture.h"

#include "debug/link/DebugLink.h"
#include "debug/link/DebugServer.h"
#include "debug/link/DebugState.h"

#include <functional>
#include <memory>
#include <vector>

namespace debuglink {
namespace {

using debugger::PayloadReader;
using debugger::PayloadWriter;
using debugger::TestClient;

// A status request whose reply echoes the number (the profiler and the frame pacing stay off).
std::vector<uint8_t> StatusRequest(uint32_t echo) { return PayloadWriter().U32(echo).S32(2).bytes(); }

// Game data requests (each reply about 125 KB here) whose replies pass what a connection's buffers
// hold for a client that does not read (a few megabytes on the loopback address) and the bound of
// the hostile reader below, but stay within the runner's usual bound.
constexpr int kFloodRequests = 100;

// Clients that try to hold the link shut or to stall the game. Each plays its part on the
// debugger's thread while frames run and names the connection that the runner is to drop, with
// the console line that says why; the real debugger then still logs in and is answered, and the
// game runs on.
struct HostileClient {
    const char* name;
    DebugServerLimits limits;
    std::function<TestClient*(std::vector<std::unique_ptr<TestClient>>& held, uint16_t port)> play;
    const char* logged;  // null: the real debugger's arrival drops it
};

TEST_F(DebugLinkTest, HostileClientsNeitherHoldTheLinkShutNorStallTheGame) {
    const HostileClient cases[] = {
        {"eight connections that never log in fill the table",
         {},
         [](std::vector<std::unique_ptr<TestClient>>& held, uint16_t port) -> TestClient* {
             for (int i = 0; i < 8; ++i) {
                 held.push_back(std::make_unique<TestClient>());
                 if (!held.back()->Connect(port)) return nullptr;
             }
             return held.front().get();
         },
         nullptr},
        {"a connection that does not log in in time",
         {.loginWait = 1000},
         [](std::vector<std::unique_ptr<TestClient>>& held, uint16_t port) -> TestClient* {
             held.push_back(std::make_unique<TestClient>());
             return held.back()->Connect(port) ? held.back().get() : nullptr;
         },
         "Debugger connection dropped: no login in time"},
        {"a debugger that asks and never reads",
         {.replyQueue = 64 << 10},
         [](std::vector<std::unique_ptr<TestClient>>& held, uint16_t port) -> TestClient* {
             held.push_back(std::make_unique<TestClient>());
             TestClient* client = held.back().get();
             if (!client->ConnectAndLogIn(port)) return nullptr;
             // Game data replies, far more than the runner keeps for a reader.
             for (int i = 0; i < kFloodRequests; ++i) client->Send(2);
             return client;
         },
         "Debugger connection dropped: more than 65536 bytes wait for it to read"},
    };
    const uint16_t port = Port();
    for (const HostileClient& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        Debug_State().server->SetLimits(hostile.limits);
        std::vector<std::unique_ptr<TestClient>> held;
        TestClient* dropped = nullptr;
        RunFrameWhile([&] { dropped = hostile.play(held, port); });
        ASSERT_NE(dropped, nullptr) << "the hostile client could not play its part";
        // Whatever the runner sent before it dropped the connection, then its end.
        std::optional<std::string> rest;
        const auto readToEnd = [&] { RunFrameWhile([&] { rest = dropped->ReadToEnd(); }); };
        if (hostile.logged) {
            readToEnd();
            EXPECT_TRUE(Logged(hostile.logged));
        }
        Debug_State().server->SetLimits({});

        auto debuggerClient = LogIn();
        const auto status = Exchange(*debuggerClient, 1, StatusRequest(7));
        ASSERT_TRUE(status);
        EXPECT_EQ(PayloadReader(status->payload).U32(), 0u) << "the game is not paused";
        if (!hostile.logged) readToEnd();
        EXPECT_TRUE(rest) << "the runner drops the connection";
        const double before = Counter();
        game_.run(3);
        EXPECT_EQ(Counter(), before + 3) << "the game runs on";
        debuggerClient->Close();
        held.clear();
        game_.run(2);
    }
}

// A debugger that reads its replies late gets every one of them, in order: the runner keeps them
// while the connection cannot take them, and its frames never wait on the connection.
TEST_F(DebugLinkTest, ADebuggerThatReadsLateGetsEveryReply) {
    auto client = LogIn();
    // Game data replies far beyond what the connection's buffers hold, then a status request.
    constexpr int kRequests = kFloodRequests;
    RunFrameWhile([&] {
        for (int i = 0; i < kRequests; ++i) client->Send(2);
        client->Send(1, StatusRequest(99));
    });
    game_.run(3);
    ASSERT_TRUE(Debug_IsConnected());
    int gameData = 0;
    std::optional<debugger::Reply> last;
    RunFrameWhile([&] {
        for (int i = 0; i < kRequests; ++i) {
            const auto reply = client->ReadReply();
            if (!reply || reply->command != 2) return;
            ++gameData;
        }
        last = client->ReadReply();
    });
    EXPECT_EQ(gameData, kRequests);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->command, 1u);
    PayloadReader in(last->payload);
    in.U32();
    EXPECT_EQ(in.U32(), 99u) << "the status reply comes last, as it was asked";
    EXPECT_TRUE(Debug_IsConnected());
}

}  // namespace
}  // namespace debuglink

#include "debuglink/DebugLinkFixture.h"

#include "core/frame/FrameLoop.h"
#include "debug/link/DebugLink.h"
#include "debug/link/DebugState.h"
#include "runtime/interpreter/Breakpoints.h"
#include "runtime/interpreter/VMDebug.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace debuglink {
namespace {

using debugger::PayloadReader;
using debugger::PayloadWriter;

// Switches: the profiler off and the frame pacing off, as the harness runs frames.
std::vector<uint8_t> StatusRequest(uint32_t echo) { return PayloadWriter().U32(echo).S32(2).bytes(); }

// The status reply of the newer protocol, up to the relayed text.
struct Status {
    uint32_t paused;
    uint32_t echo;
    uint32_t samples;
    uint16_t messages;
    std::vector<std::string> texts;
};

Status ParseStatus(const std::vector<uint8_t>& payload) {
    PayloadReader in(payload);
    Status status{};
    status.paused = in.U32();
    status.echo = in.U32();
    status.samples = in.U32();
    in.Skip(size_t(status.samples) * 4 + 4 + 4 + 8);
    status.messages = in.U16();
    for (uint16_t i = 0; i < status.messages; ++i) {
        in.U16();
        const uint32_t size = in.U32();
        std::vector<char> text(size);
        for (char& c : text) c = char(in.U8());
        status.texts.emplace_back(text.data());
    }
    in.String();
    EXPECT_FALSE(in.overrun());
    return status;
}

TEST_F(DebugLinkTest, ListensOnTheLoopbackAddressOnly) {
    std::string address;
    uint16_t port = 0;
    ASSERT_TRUE(Debug_ListenAddress(&address, &port));
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_NE(port, 0);
}

// The session of the tool: status, pause, resume, game data, instances, a batch and quit.
TEST_F(DebugLinkTest, DebuggerPausesReadsAndQuitsTheGame) {
    auto client = LogIn();

    // Switches 0: the frame pacing goes on, and 2 puts it off again.
    auto status = Exchange(*client, 1, PayloadWriter().U32(77).S32(0).bytes());
    EXPECT_TRUE(Run_FrameClock.waitEnabled);
    status = Exchange(*client, 1, StatusRequest(77));
    EXPECT_FALSE(Run_FrameClock.waitEnabled);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->command, 1u);
    EXPECT_EQ(status->size, status->payload.size() + 12);
    EXPECT_EQ(ParseStatus(status->payload).echo, 77u);
    EXPECT_EQ(ParseStatus(status->payload).paused, 0u);

    client->Send(3);
    status = Exchange(*client, 1, StatusRequest(1));
    ASSERT_TRUE(status);
    EXPECT_EQ(ParseStatus(status->payload).paused, 1u);
    const double pausedAt = Counter();
    game_.run(5);
    EXPECT_EQ(Counter(), pausedAt) << "the frame work stops while paused";

    client->Send(4);
    status = Exchange(*client, 1, StatusRequest(2));
    ASSERT_TRUE(status);
    EXPECT_EQ(ParseStatus(status->payload).paused, 0u);
    const double resumedAt = Counter();
    game_.run(3);
    EXPECT_EQ(Counter(), resumedAt + 3) << "the frame work runs again after resume";

    const auto gameData = Exchange(*client, 2);
    ASSERT_TRUE(gameData);
    EXPECT_EQ(gameData->command, 2u);
    EXPECT_NE(EventCodeAddress(*gameData, 3), 0u) << "the Step event's bytecode is sent";

    const auto instances = Exchange(*client, 7, PayloadWriter().U32(2).U32(100001).U32(99).bytes());
    ASSERT_TRUE(instances);
    PayloadReader in(instances->payload);
    EXPECT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U32(), 100001u);
    EXPECT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), 100001u);
    EXPECT_EQ(in.U32(), 0u) << "object index";
    EXPECT_EQ(in.F32(), 1.0f) << "x";

    // A batch: status, then game data (no read command: its number alone), then instances.
    const auto batch = Exchange(*client, 19,
                                PayloadWriter().S32(3).S32(1).U32(5).S32(0).S32(2).S32(7).U32(1).U32(12345).bytes());
    ASSERT_TRUE(batch);
    PayloadReader entries(batch->payload);
    EXPECT_EQ(entries.U32(), 3u);
    EXPECT_EQ(entries.U32(), 1u);
    EXPECT_EQ(entries.U32(), 0u) << "paused";
    EXPECT_EQ(entries.U32(), 5u) << "echo";
    EXPECT_TRUE(Logged("Debug_ReadCommand: unknown command 2"));

    client->Send(20);
    game_.run(1);
    EXPECT_TRUE(Debug_HasServer()) << "quit keeps the server while the debugger is connected";
    client->Close();
    game_.run(2);
    EXPECT_FALSE(Debug_HasServer());
    EXPECT_TRUE(Logged("Killing debug server"));
}

TEST_F(DebugLinkTest, WrongTokenIsRefusedAndClosed) {
    debugger::TestClient client;
    std::optional<std::string> answer;
    std::atomic<bool> done{false};
    const uint16_t port = Port();
    std::thread debugger([&] {
        if (client.Connect(port)) {
            client.SendLogin(debugger::kTestWords[0], debugger::kTestWords[1] ^ 1);
            answer = client.ReadToEnd();
        }
        done = true;
    });
    RunFramesUntil(done);
    debugger.join();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "ERROR: login failed\n");
    EXPECT_FALSE(Debug_IsConnected());
}

// Requests that lie about their sizes: each is refused or answered with the markers of nothing,
// and the game runs on.
struct HostileCase {
    const char* name;
    std::function<std::vector<uint8_t>(DebugLinkTest*)> packet;  // whole packet, header included
    bool dropped;
};

std::vector<uint8_t> Packet(uint32_t size, uint32_t command, const std::vector<uint8_t>& payload) {
    return PayloadWriter().U32(0xBE11C0DE).U32(44).U32(size).U32(command).Bytes(payload).bytes();
}
std::vector<uint8_t> Whole(uint32_t command, const std::vector<uint8_t>& payload) {
    return Packet(uint32_t(16 + payload.size()), command, payload);
}

TEST_F(DebugLinkTest, HostilePacketsAreRefused) {
    const HostileCase cases[] = {
        {"size 0", [](DebugLinkTest*) { return Packet(0, 1, {}); }, true},
        {"size 11", [](DebugLinkTest*) { return Packet(11, 1, {}); }, true},
        {"size 2^31", [](DebugLinkTest*) { return Packet(0x80000000u, 1, {}); }, true},
        {"not a debugger packet", [](DebugLinkTest*) { return PayloadWriter().U32(0xBE11C0DE).U32(45).U32(16).U32(1).bytes(); }, true},
        {"batch count 2^31", [](DebugLinkTest*) { return Whole(19, PayloadWriter().S32(INT32_MIN).S32(1).bytes()); }, true},
        {"instance count past the packet", [](DebugLinkTest*) { return Whole(7, PayloadWriter().U32(1000).U32(1).bytes()); }, true},
        {"watch expression past the packet", [](DebugLinkTest*) { return Whole(10, PayloadWriter().U32(1).U32(7).Blob("x").U32(64).bytes()); }, true},
        {"breakpoint condition past the packet", [](DebugLinkTest*) { return Whole(9, PayloadWriter().U32(1).U64(0).U32(1).U32(4096).bytes()); }, true},
    };
    for (const HostileCase& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        auto client = LogIn();
        client->SendRaw(hostile.packet(this));
        std::optional<std::string> rest;
        RunFrameWhile([&] { rest = client->ReadToEnd(); });
        ASSERT_TRUE(rest) << "the connection is dropped";
        EXPECT_EQ(*rest, "") << "nothing is answered";
        game_.run(1);
        EXPECT_FALSE(Debug_IsConnected());
        EXPECT_TRUE(game_.running());
    }
}

TEST_F(DebugLinkTest, AddressesNeverSentAreNotFollowed) {
    auto client = LogIn();
    client->Send(3);
    ASSERT_TRUE(Exchange(*client, 1, StatusRequest(0)));
    // A struct and an array at addresses the link never sent: a null struct and an empty array.
    const uint64_t forged = 0x10;
    auto structs = Exchange(*client, 8, PayloadWriter().U32(1).U64(forged).bytes());
    ASSERT_TRUE(structs);
    PayloadReader s(structs->payload);
    EXPECT_EQ(s.U32(), 1u);
    EXPECT_EQ(s.U64(), forged);
    EXPECT_EQ(s.U32(), 0u);
    auto arrays = Exchange(*client, 12, PayloadWriter().U32(1).U64(forged).S32(0).bytes());
    ASSERT_TRUE(arrays);
    PayloadReader a(arrays->payload);
    EXPECT_EQ(a.U32(), 1u);
    EXPECT_EQ(a.U64(), forged);
    EXPECT_EQ(a.U32(), 0u);
    // A breakpoint outside every code buffer that was sent is not set.
    client->Send(9, PayloadWriter().U32(1).U64(forged).U32(1).U32(0).bytes());
    ASSERT_TRUE(Exchange(*client, 1, StatusRequest(0)));
    EXPECT_EQ(VM_BreakpointCount(), 0);
    EXPECT_TRUE(Debug_IsConnected());
}

TEST_F(DebugLinkTest, TraceLinesAndDialogsReachTheMessageQueue) {
    auto client = LogIn();
    game_.call("show_debug_message", {harness::Value::Of(std::string("traced"))});
    const auto status = Exchange(*client, 1, StatusRequest(0));
    ASSERT_TRUE(status);
    const Status parsed = ParseStatus(status->payload);
    EXPECT_NE(std::find(parsed.texts.begin(), parsed.texts.end(), "traced"), parsed.texts.end());
    const auto next = Exchange(*client, 1, StatusRequest(0));
    ASSERT_TRUE(next);
    EXPECT_EQ(ParseStatus(next->payload).messages, 0) << "a status reply empties the queue";
}

TEST_F(DebugLinkTest, RestartStartsTheGameAgainAndResumes) {
    auto client = LogIn();
    game_.run(5);
    client->Send(3);
    ASSERT_TRUE(Exchange(*client, 1, StatusRequest(0)));
    // The frames that run until the reply is read are as many as the machine's load makes them:
    // the count starts far above any number of them, so only a new instance can bring it below.
    constexpr double kFarAbove = 1e9;
    game_.call("variable_instance_set", {harness::Value::Of(100001), harness::Value::Of(std::string("counter")),
                                         harness::Value::Of(kFarAbove)});
    client->Send(14);
    const auto status = Exchange(*client, 1, StatusRequest(0));
    ASSERT_TRUE(status);
    EXPECT_EQ(ParseStatus(status->payload).paused, 0u) << "a restart while paused resumes";
    game_.run(1);
    EXPECT_LT(Counter(), kFarAbove) << "the instance was made again";
    EXPECT_FALSE(VM_BreakpointsSuspended) << "the room change put the breakpoints back";
}

// With the wait asked for, start-up holds until a debugger has logged in, sent its breakpoints
// and resumed; the game then runs.
TEST(DebugLinkStartupTest, StartupWaitsForTheDebugger) {
    DebuggerEnvironment environment({{"RUNNER_DEBUGGER_TOKEN", debugger::kTestToken}, {"RUNNER_DEBUGGER_WAIT", "1"}});
    // A port free a moment ago: the link listens there once the boot that this test runs
    // meanwhile reaches it.
    uint16_t port = 0;
    {
        std::string address;
        const platform::NetSocket probe = platform::Net_Listen("127.0.0.1", 0);
        ASSERT_TRUE(platform::Net_LocalAddress(probe, &address, &port));
    }
    BytecodeGame data = CounterGame();
    data.debuggerPort = port;
    BytecodeGameFile file(data);
    harness::GameHarness game(harness::Options(file.path()));
    debugger::TestClient client;
    std::atomic<bool> loggedIn{false};
    std::thread debugger([&] {
        bool connected = false;
        for (int i = 0; i < 5000 && !(connected = client.ConnectAndLogIn(port)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!connected) return;
        loggedIn = true;
        client.Send(9, PayloadWriter().U32(0).bytes());
        client.Send(4);
    });
    const bool booted = game.boot();
    debugger.join();
    ASSERT_TRUE(loggedIn);
    ASSERT_TRUE(booted);
    EXPECT_FALSE(Debug_IsPaused());
    const double before = game.var(100001, "counter").Number();
    game.run(2);
    EXPECT_EQ(game.var(100001, "counter").Number(), before + 2);
}

}  // namespace
}  // namespace debuglink

/*
 * Runs a small bytecode game on the test's thread while a second thread plays the debugger over a
 * socket. The runner serves the link only inside its frames, so a blocking client call needs
 * frames running beside it: the helpers start the thread, run frames until its atomic flag is set,
 * then join it. Results go into plain variables written before the flag and read after the join.
 * The remaining functions read the game data reply and build expression payloads for the tests.
 */
#include "debuglink/DebugLinkFixture.h"

#include "debug/link/DebugLink.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace debuglink {

namespace {
// Frames the runner gets to answer the debugger on its other thread; each is followed by a
// millisecond's sleep.
constexpr int kWaitFrames = 5000;
}  // namespace

using debugger::PayloadReader;

// Create sets the counter to 0 and each Step adds 1, so a test can tell from the difference how
// many frames did their work: 3 frames raise it by 3.
BytecodeGame CounterGame() {
    BytecodeGame game;
    game.debuggerPort = 0;
    // global.pair: an array of two 7s.
    game.globalCode = {R"(
        push.i 7
        conv.i.v
        push.i 2
        conv.i.v
        call.i $array_create 2
        pop.v.v global.pair
    )"};
    game.createCode = R"(
        push.i 0
        pop.v.i self.counter
    )";
    game.stepCode = R"(
        push.v self.counter
        push.i 1
        add.i.v
        pop.v.v self.counter
    )";
    return game;
}

DebuggerEnvironment::DebuggerEnvironment(std::vector<std::pair<std::string, std::string>> variables) {
    for (const auto& [name, value] : variables) {
        setenv(name.c_str(), value.c_str(), 1);
        names_.push_back(name);
    }
}

DebuggerEnvironment::~DebuggerEnvironment() {
    // The variables are removed, not put back: a value set before the fixture is lost.
    for (const std::string& name : names_) unsetenv(name.c_str());
}

// The environment is the first member, so the token is set before the game is constructed and
// outlives it.
DebugLinkTest::DebugLinkTest()
    : environment_(std::vector<std::pair<std::string, std::string>>{{"RUNNER_DEBUGGER_TOKEN", debugger::kTestToken}}), file_(CounterGame()), game_(harness::Options(file_.path())) {}

void DebugLinkTest::SetUp() { ASSERT_TRUE(game_.boot()); }

uint16_t DebugLinkTest::Port() const {
    std::string address;
    uint16_t port = 0;
    EXPECT_TRUE(Debug_ListenAddress(&address, &port));
    return port;
}

std::unique_ptr<debugger::TestClient> DebugLinkTest::LogIn() {
    auto client = std::make_unique<debugger::TestClient>();
    // The runner accepts and confirms in its frame: the login is read on another thread meanwhile.
    std::atomic<bool> done{false};
    bool loggedIn = false;
    const uint16_t port = Port();
    std::thread debugger([&] {
        loggedIn = client->ConnectAndLogIn(port);
        done = true;
    });
    RunFramesUntil(done);
    // The join has no time limit of its own: if the frames run out first, it waits until the
    // client call returns.
    debugger.join();
    EXPECT_TRUE(loggedIn);
    EXPECT_TRUE(Debug_IsConnected());
    return client;
}

std::optional<debugger::Reply> DebugLinkTest::Exchange(debugger::TestClient& client, uint32_t command,
                                                       const std::vector<uint8_t>& payload) {
    client.Send(command, payload);
    std::optional<debugger::Reply> reply;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        reply = client.ReadReply();
        done = true;
    });
    // The number of frames run here depends on timing, so a test reads the counter after the
    // exchange, not before it.
    RunFramesUntil(done);
    reader.join();
    return reply;
}

void DebugLinkTest::RunFramesUntil(const std::atomic<bool>& done) {
    // Running out of frames is not reported here; callers notice it by their missing result.
    for (int frame = 0; frame < kWaitFrames && !done; ++frame) {
        game_.run(1);
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void DebugLinkTest::RunFrameWhile(const std::function<void()>& debuggerScript) {
    std::atomic<bool> done{false};
    std::thread debugger([&] {
        debuggerScript();
        done = true;
    });
    RunFramesUntil(done);
    debugger.join();
}

bool DebugLinkTest::Logged(const std::string& line) const {
    for (const std::string& logged : game_.console())
        if (logged == line || logged == line + "\n") return true;
    return false;
}

double DebugLinkTest::Counter() const { return game_.var(100001, "counter").Number(); }

// Walks the reply in order, since entries hold strings of varying length and none can be skipped
// unread. The first event of the type in any object wins; without one the test fails and gets 0.
uint64_t EventCodeAddress(const debugger::Reply& gameData, int32_t eventType) {
    PayloadReader in(gameData.payload);
    in.Skip(12);  // VER_, 17, platform
    EXPECT_EQ(in.U32(), 0x434F4445u);
    // The overrun check ends the loop early when a count is larger than the payload can hold.
    for (uint32_t n = in.U32(), i = 0; i < n && !in.overrun(); ++i) {
        in.U32();
        in.String();
    }
    EXPECT_EQ(in.U32(), 0x4F424A5Fu);
    const uint32_t objects = in.U32();
    for (uint32_t o = 0; o < objects && !in.overrun(); ++o) {
        in.Skip(24);
        in.String();
        for (int32_t type = 0; type < 15; ++type) {
            for (uint32_t n = in.U32(), e = 0; e < n && !in.overrun(); ++e) {
                in.U32();
                in.U32();
                const uint64_t address = in.U64();
                in.String();
                if (type == eventType) return address;
            }
        }
    }
    ADD_FAILURE() << "no event of type " << eventType;
    return 0;
}

std::vector<uint8_t> Expression(const std::vector<uint32_t>& code, const std::vector<uint32_t>& patches) {
    debugger::PayloadWriter out;
    // The size is in bytes: three code words give 12.
    out.Blob("expression").U32(uint32_t(code.size() * 4));
    for (uint32_t word : code) out.U32(word);
    out.U32(0).U32(0).U32(0).U32(uint32_t(patches.size()));
    for (uint32_t offset : patches) out.U32(offset);
    return out.bytes();
}

std::vector<uint32_t> PushInt(int32_t value) { return {0xC0020000u, uint32_t(value)}; }

}  // namespace debuglink

#pragma once

#include "support/BytecodeGame.h"
#include "support/DebuggerClient.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// A bytecode game with a debugger link on a free loopback port: one instance whose Step event
// counts its frames in "counter".
namespace debuglink {

BytecodeGame CounterGame();

// Sets the token (and any other RUNNER_DEBUGGER_* variable) for the fixture's lifetime.
class DebuggerEnvironment {
public:
    explicit DebuggerEnvironment(std::vector<std::pair<std::string, std::string>> variables);
    ~DebuggerEnvironment();
    DebuggerEnvironment(const DebuggerEnvironment&) = delete;
    DebuggerEnvironment& operator=(const DebuggerEnvironment&) = delete;

private:
    std::vector<std::string> names_;
};

class DebugLinkTest : public ::testing::Test {
protected:
    DebugLinkTest();
    void SetUp() override;

    uint16_t Port() const;
    // A client logged in with the test token; the runner hears of it in the next frame.
    std::unique_ptr<debugger::TestClient> LogIn();
    // Sends the request, runs one frame while another thread reads the reply, and answers it.
    std::optional<debugger::Reply> Exchange(debugger::TestClient& client, uint32_t command,
                                            const std::vector<uint8_t>& payload = {});
    // Runs frames while the script plays the debugger on another thread, until it is done: also a
    // frame that stops in the pause loop until the debugger lets it go.
    void RunFrameWhile(const std::function<void()>& debuggerScript);
    // Runs frames until the flag is set (by the debugger's thread), a few thousand at most.
    void RunFramesUntil(const std::atomic<bool>& done);
    double Counter() const;
    bool Logged(const std::string& line) const;

    DebuggerEnvironment environment_;
    BytecodeGameFile file_;
    harness::GameHarness game_;
};

// The bytecode address of the probe object's event of that type, from the game-data reply.
uint64_t EventCodeAddress(const debugger::Reply& gameData, int32_t eventType);

// An expression as the debugger sends it: no watch id, the text, the code, and no fix-ups but
// the given patches.
std::vector<uint8_t> Expression(const std::vector<uint32_t>& code, const std::vector<uint32_t>& patches = {});
// push.i of a 32-bit number: the word and its operand.
std::vector<uint32_t> PushInt(int32_t value);

}  // namespace debuglink

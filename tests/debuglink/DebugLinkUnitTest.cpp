/*
 * Checks how much of an array, grid or buffer the debug link sends, how packets are written and
 * read, which environment settings are accepted, how the message and relay stores fill up, and how
 * a live session runs over local sockets. The message and relay tests work on the one state behind
 * Debug_State(), so they empty what they use. The last test steps a fake clock, catches pings on a
 * datagram socket of its own, and then logs a client in from a second thread while the test thread
 * keeps calling Debug_Update.
 */
#include "debug/link/DebugDumps.h"
#include "debug/link/DebugLink.h"
#include "debug/link/DebugState.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Value.h"
#include "support/DebuggerClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using debugger::PayloadReader;
using debugger::PayloadWriter;

TEST(DebugRangeTest, RangesFollowTheLimits) {
    struct Case {
        int32_t size, start;
        DebugRange expected;
    };
    // Start -1 asks for everything, which is granted at 50 entries and answered with an empty
    // range at 60. Other starts take what is left, capped at 50: 60 from 20 gives 40, 60 from 0
    // gives 50. A start past the end is not clamped, so 60 from 70 gives a count of -10 and a user
    // of the range has to cope with a negative count.
    const Case cases[] = {
        {60, -1, {0, 0}}, {50, -1, {0, 50}}, {60, 20, {20, 40}}, {60, 0, {0, 50}}, {60, 70, {70, -10}}, {0, 0, {0, 0}},
    };
    for (const Case& range : cases) {
        const DebugRange got = Debug_RangeFor(range.size, range.start);
        EXPECT_EQ(got.start, range.expected.start) << range.size << " from " << range.start;
        EXPECT_EQ(got.count, range.expected.count) << range.size << " from " << range.start;
    }
    // Column -1 asks for the whole grid, which passes at 20 x 20 = 400 cells and is refused at 21
    // x 20 = 420. A single column answers 1 while it lies inside the grid, and 0 from column 20
    // on.
    EXPECT_EQ(Debug_GridColumns(20, 20, -1), 20);
    EXPECT_EQ(Debug_GridColumns(21, 20, -1), 0);
    EXPECT_EQ(Debug_GridColumns(20, 20, 19), 1);
    EXPECT_EQ(Debug_GridColumns(20, 20, 20), 0);
    EXPECT_EQ(Debug_GridColumns(20, 20, 1000), 0);
    EXPECT_EQ(Debug_GridColumns(INT32_MAX, INT32_MAX, -1), 0) << "no product wraps";
    // Pages are 1024 long and a page number past the end falls back to the last page: 3000 ends in
    // page 2, which starts at 2048 and holds 952. A size of exactly 2048 ends in page 1, not in an
    // empty page 2.
    EXPECT_EQ(Debug_BufferPage(3000, 5).start, 2048u);
    EXPECT_EQ(Debug_BufferPage(3000, 5).count, 952u);
    EXPECT_EQ(Debug_BufferPage(3000, 0xFFFFFFFFu).start, 2048u);
    EXPECT_EQ(Debug_BufferPage(0, 3).count, 0u);
    EXPECT_EQ(Debug_BufferPage(2048, 2).start, 1024u);
}

// A value whose kind word has any of bits 24 to 27 set matches no kind: its word alone goes out.
TEST(DebugValueTest, KindWordsWithHighBitsCarryNothing) {
    RValue value{};
    value.real = 3;
    value.kind = VALUE_REAL | 0x01000000u;
    std::vector<uint8_t> bytes;
    DebugWriter out(&bytes);
    Debug_WriteValue(out, &value);
    EXPECT_EQ(bytes.size(), 4u);
    value.kind = VALUE_REAL | 0x10000000u;
    Debug_WriteValue(out, &value);
    // The second write adds 12 bytes to the 4 already there: the kind word and the 8 bytes of the
    // real.
    EXPECT_EQ(bytes.size(), 16u) << "bit 28 and above are not part of the kind";
}

TEST(DebugReaderTest, CountsAndFieldsStayInsideThePacket) {
    const std::vector<uint8_t> packet = PayloadWriter().U32(3).U32(1).U32(2).bytes();
    DebugReader fits(packet.data(), packet.size(), 0);
    EXPECT_EQ(fits.Count(4), 0u) << "three u32 entries would need 12 bytes; 8 are left";
    EXPECT_TRUE(fits.Failed());
    // Offset 8 leaves a single u32, so the u64 after it finds no bytes. It reads as 0, which could
    // also be data; only Failed() tells the two apart.
    DebugReader past(packet.data(), packet.size(), 8);
    past.U32();
    EXPECT_EQ(past.U64(), 0u);
    EXPECT_TRUE(past.Failed());
    // As a signed 32-bit number the length 0x80000000 would be negative and pass a plain "not more
    // than what is left" comparison.
    const std::vector<uint8_t> blobs = PayloadWriter().Blob("abc").U32(0x80000000u).U32(0).bytes();
    DebugReader blob(blobs.data(), blobs.size(), 0);
    EXPECT_EQ(blob.Blob(), "abc");
    EXPECT_FALSE(blob.Failed());
    EXPECT_EQ(blob.Blob(), "");
    EXPECT_TRUE(blob.Failed()) << "a blob of 0x80000000 bytes with 4 left";
}

// Gives a scope a known set of debugger variables: it clears all five names, sets the given ones,
// and clears the five again at the end. Values that were set before are not put back. Both lists
// of names must stay alike, or a variable could leak into the next case.
class Environment {
public:
    Environment(std::initializer_list<std::pair<const char*, const char*>> variables) {
        for (const char* name : {"RUNNER_DEBUGGER_TOKEN", "RUNNER_DEBUGGER_BIND", "RUNNER_DEBUGGER_PING",
                                 "RUNNER_DEBUGGER_WAIT", "RUNNER_DEBUGGER_RELAY"})
            unsetenv(name);
        for (const auto& [name, value] : variables) setenv(name, value, 1);
    }
    ~Environment() {
        for (const char* name : {"RUNNER_DEBUGGER_TOKEN", "RUNNER_DEBUGGER_BIND", "RUNNER_DEBUGGER_PING",
                                 "RUNNER_DEBUGGER_WAIT", "RUNNER_DEBUGGER_RELAY"})
            unsetenv(name);
    }
};

TEST(DebugSettingsTest, TheLinkNeedsAValidToken) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> variables;
        bool wanted;
    };
    // The token that is not hexadecimal has the full 32 characters and only its last one is wrong.
    // The two faulty pings come with a good token, so a bad ping alone is enough to refuse the
    // settings.
    const Case cases[] = {
        {"nothing set", {}, false},
        {"a ping without a token", {{"RUNNER_DEBUGGER_PING", "127.0.0.1:9"}}, false},
        {"a short token", {{"RUNNER_DEBUGGER_TOKEN", "0123"}}, false},
        {"a token that is not hexadecimal", {{"RUNNER_DEBUGGER_TOKEN", "0123abcd4567ef0189abcdef7654321z"}}, false},
        {"a ping without a port", {{"RUNNER_DEBUGGER_TOKEN", debugger::kTestToken}, {"RUNNER_DEBUGGER_PING", "host"}}, false},
        {"a ping to port 0", {{"RUNNER_DEBUGGER_TOKEN", debugger::kTestToken}, {"RUNNER_DEBUGGER_PING", "host:0"}}, false},
        {"the token alone", {{"RUNNER_DEBUGGER_TOKEN", debugger::kTestToken}}, true},
    };
    for (const Case& setting : cases) {
        // Lives for one turn of the loop, so the variables of one row are gone before the next row
        // sets its own.
        Environment environment(setting.variables);
        DebugLinkSettings settings;
        EXPECT_EQ(Debug_ReadSettings(6502, &settings), setting.wanted) << setting.name;
        if (!setting.wanted) continue;
        EXPECT_EQ(settings.address, "127.0.0.1");
        // The token holds four words: the first two become the login, the last two the
        // confirmation.
        EXPECT_EQ(settings.login[0], debugger::kTestWords[0]);
        EXPECT_EQ(settings.login[1], debugger::kTestWords[1]);
        EXPECT_EQ(settings.confirmation[0], debugger::kTestWords[2]);
        EXPECT_EQ(settings.confirmation[1], debugger::kTestWords[3]);
        EXPECT_FALSE(settings.waitForDebugger);
        EXPECT_TRUE(settings.pingHost.empty());
    }
}

// The queue takes 4096 messages; the status reply sends and empties it.
TEST(DebugMessageTest, QueueDropsBeyondItsLimitUntilSent) {
    // One message more than the limit, so the size stops at 4096 and the flag records the loss.
    // Both are reset by hand below because the state outlives this test.
    for (int i = 0; i < 4097; ++i) Debug_AddMessage(2, "message %d", i);
    EXPECT_EQ(Debug_State().messages.size(), 4096u);
    EXPECT_TRUE(Debug_State().messagesDropped);
    Debug_State().messages.clear();
    Debug_State().messagesDropped = false;
    Debug_AddMessage(1, "%s", std::string(600, 'x').c_str());
    ASSERT_EQ(Debug_State().messages.size(), 1u);
    EXPECT_EQ(Debug_State().messages[0].text.size(), 511u) << "texts are cut at 511 bytes";
    Debug_State().messages.clear();
}

// Relayed console text is kept up to 32766 bytes; what would pass that is dropped whole.
TEST(DebugRelayTest, RelayedTextStaysInItsBuffer) {
    Debug_State().relay.clear();
    const std::string line(1000, 'a');
    for (int i = 0; i < 40; ++i) Debug_RelayLogText(line.c_str());
    EXPECT_EQ(Debug_State().relay.size(), 32000u);
    Debug_RelayLogText(std::string(766, 'b').c_str());
    EXPECT_EQ(Debug_State().relay.size(), 32766u);
    Debug_RelayLogText("c");
    EXPECT_EQ(Debug_State().relay.size(), 32766u);
    Debug_State().relay.clear();
}

// A stepped clock: the ping goes every half second while no debugger is connected.
int64_t s_now = 0;

TEST(DebugPingTest, PingGoesEveryHalfSecondUntilADebuggerLogsIn) {
    // The first function reads the clock and the second jumps to the due time instead of sleeping.
    // Neither captures anything, which is why the time is kept in s_now outside the test.
    Timing_SetDevice({[] { return s_now; }, [](int64_t due) { s_now = due; }});
    uint16_t catcherPort = 0;
    // Bound before the link starts, because the port it receives has to go into settings.pingPort.
    platform::NetSocket catcher = platform::Net_BindDatagram(&catcherPort);
    ASSERT_TRUE(catcher.Valid());
    DebugLinkSettings settings;
    settings.port = 0;
    std::copy(debugger::kTestWords, debugger::kTestWords + 2, settings.login);
    std::copy(debugger::kTestWords + 2, debugger::kTestWords + 4, settings.confirmation);
    settings.pingHost = "127.0.0.1";
    settings.pingPort = catcherPort;
    ASSERT_TRUE(Debug_Start(settings));

    // Empties the socket and counts what was waiting. The loop ends at the first result of 0 or
    // less, so it relies on a receive that returns when nothing is there. A ping is 20 bytes:
    // three u32 words and eight characters.
    auto pings = [&] {
        int count = 0;
        uint8_t datagram[64];
        for (int64_t got; (got = platform::Net_ReceiveDatagram(catcher, datagram, sizeof datagram)) > 0;) {
            EXPECT_EQ(got, 20);
            const std::vector<uint8_t> expected =
                PayloadWriter().U32(0xDEADC0DE).U32(12).U32(8).Bytes({'O', 'V', 'S', ':', 'P', 'i', 'n', 'g'}).bytes();
            EXPECT_EQ(std::vector<uint8_t>(datagram, datagram + got), expected);
            ++count;
        }
        return count;
    };
    // Times are in microseconds, and a ping needs more than 500000 since the last one. After the
    // ping at 500001, steps of 100000 and 400000 add up to exactly 500000 and send nothing; one
    // more microsecond does.
    const struct {
        int64_t advance;
        int expected;
    } steps[] = {{0, 0}, {500001, 1}, {100000, 0}, {400000, 0}, {1, 1}, {499999, 0}, {10, 1}};
    for (const auto& step : steps) {
        s_now += step.advance;
        Debug_Update();
        EXPECT_EQ(pings(), step.expected) << "at " << s_now;
    }

    std::string address;
    uint16_t port = 0;
    ASSERT_TRUE(Debug_ListenAddress(&address, &port));
    debugger::TestClient client;
    std::atomic<bool> done{false};
    // The client logs in on its own thread because the link only moves on when this thread calls
    // Debug_Update; doing both in turn on one thread would leave the login waiting for an answer.
    std::thread debugger([&] {
        client.ConnectAndLogIn(port);
        done = true;
    });
    for (int i = 0; i < 5000 && !done; ++i) {
        Debug_Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    debugger.join();
    // Drains anything sent up to the login, so that the count below starts from nothing.
    pings();
    EXPECT_TRUE(Debug_IsConnected());
    // Two seconds are four ping intervals, so a link that still pinged would certainly do so on
    // this update.
    s_now += 2000000;
    Debug_Update();
    EXPECT_EQ(pings(), 0) << "no ping once a debugger has logged in";

    client.Close();
    Debug_Shutdown();
    Timing_SetDevice({nullptr, nullptr});
}

}  // namespace

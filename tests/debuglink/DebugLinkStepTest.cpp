#include "debuglink/DebugLinkFixture.h"

#include "debug/link/DebugLink.h"
#include "runtime/interpreter/Breakpoints.h"
#include "runtime/interpreter/VMDebug.h"

#include <cmath>

namespace debuglink {
namespace {

using debugger::PayloadReader;
using debugger::PayloadWriter;

// Where the frame information says the game stands.
struct Stop {
    uint32_t paused = 0;
    uint64_t address = 0;
    uint32_t position = 0;
};

Stop ParseFrameInfo(const debugger::Reply& reply) {
    PayloadReader in(reply.payload);
    Stop stop;
    stop.paused = in.U32();
    if (!stop.paused) return stop;
    in.U32();
    in.U64();
    stop.address = in.U64();
    if (stop.address != ~uint64_t(0)) stop.position = in.U32();
    return stop;
}

// Plays the debugger while the game runs: asks for frame information until the game stands in
// code, then sends the packets given (while the game still stands) and lets it go on. The game
// must be running already (resumed, or set going by a step): a resume sent now could reach the
// game only once it stands and let it go on unseen.
Stop WaitForStop(debugger::TestClient& client, const std::vector<uint8_t>& beforeResume = {}) {
    // Requests answered before the interpreter stops find the game running; a few thousand frames
    // give it every chance.
    constexpr int kAttempts = 2000;
    Stop stop;
    for (int i = 0; i < kAttempts; ++i) {
        // Every part of the frame information: locals, self, the call stack, globals, the
        // structure counts, the instance list, render states and textures.
        client.Send(11, PayloadWriter().S32(0x7F).bytes());
        const auto reply = client.ReadReply();
        if (!reply) break;
        stop = ParseFrameInfo(*reply);
        if (stop.paused && stop.address != ~uint64_t(0)) break;
    }
    if (!beforeResume.empty()) client.SendRaw(beforeResume);
    client.Send(4);
    return stop;
}

class DebugLinkStepTest : public DebugLinkTest {
protected:
    void SetUp() override {
        DebugLinkTest::SetUp();
        client_ = LogIn();
        const auto gameData = Exchange(*client_, 2);
        ASSERT_TRUE(gameData);
        stepCode_ = EventCodeAddress(*gameData, 3);
        ASSERT_NE(stepCode_, 0u);
    }

    // Breakpoints change while the game is paused: no frame can meet one before the test lets
    // the game go on.
    void SetBreakpoint(uint64_t address, const std::vector<uint8_t>& condition, uint32_t set = 1) {
        client_->Send(3);
        client_->SendRaw(BreakpointPacket(address, condition, set));
        ASSERT_TRUE(Exchange(*client_, 1, PayloadWriter().U32(0).S32(2).bytes()));
    }
    static std::vector<uint8_t> BreakpointPacket(uint64_t address, const std::vector<uint8_t>& condition, uint32_t set) {
        const std::vector<uint8_t> payload =
            PayloadWriter().U32(1).U64(address).U32(set).U32(uint32_t(condition.size())).Bytes(condition).bytes();
        return PayloadWriter().U32(0xBE11C0DE).U32(44).U32(uint32_t(16 + payload.size())).U32(9).Bytes(payload).bytes();
    }

    std::unique_ptr<debugger::TestClient> client_;
    uint64_t stepCode_ = 0;
};

TEST_F(DebugLinkStepTest, StepIntoStopsAtTheFirstInstructionOfTheNextFunction) {
    client_->Send(3);
    ASSERT_TRUE(Exchange(*client_, 1, PayloadWriter().U32(0).S32(2).bytes()));
    Stop stop;
    RunFrameWhile([&] {
        // The step sets the paused game going itself.
        client_->Send(6, PayloadWriter().S32(0).bytes());
        stop = WaitForStop(*client_);
    });
    EXPECT_EQ(stop.paused, 1u);
    EXPECT_EQ(stop.address, stepCode_);
    EXPECT_EQ(stop.position, 0u);
    EXPECT_EQ(VM_Step.kind, -1) << "stopping ends the step";
}

TEST_F(DebugLinkStepTest, BreakpointStopsAtItsInstruction) {
    SetBreakpoint(stepCode_ + 8, {});
    ASSERT_EQ(VM_BreakpointCount(), 1);
    Stop stop;
    RunFrameWhile([&] {
        client_->Send(4);
        stop = WaitForStop(*client_, BreakpointPacket(stepCode_ + 8, {}, 0));
    });
    EXPECT_EQ(stop.address, stepCode_);
    EXPECT_EQ(stop.position, 8u);
    EXPECT_EQ(VM_BreakpointCount(), 0);
}

TEST_F(DebugLinkStepTest, BreakpointsNeedAnInstructionOfSentCode) {
    SetBreakpoint(stepCode_ + 4, {});  // the operand of the first instruction
    SetBreakpoint(stepCode_ + 1, {});
    SetBreakpoint(stepCode_, std::vector<uint8_t>(VM_CONDITION_LIMIT + 1, 0));
    EXPECT_EQ(VM_BreakpointCount(), 0);
}

TEST_F(DebugLinkStepTest, ConditionDecidesWhetherABreakpointStops) {
    // push.i 0, conv.i.v: the condition is 0 and the game runs on.
    SetBreakpoint(stepCode_, Expression({0xC0020000u, 0, 0x07520000u}));
    client_->Send(4);
    ASSERT_TRUE(Exchange(*client_, 1, PayloadWriter().U32(0).S32(2).bytes()));
    const double before = Counter();
    game_.run(3);
    EXPECT_EQ(Counter(), before + 3);
    EXPECT_FALSE(Debug_IsPaused());
    SetBreakpoint(stepCode_, {}, 0);

    SetBreakpoint(stepCode_, Expression({0xC0020000u, 1, 0x07520000u}));
    Stop stop;
    RunFrameWhile([&] {
        client_->Send(4);
        stop = WaitForStop(*client_, BreakpointPacket(stepCode_, {}, 0));
    });
    EXPECT_EQ(stop.address, stepCode_);
    EXPECT_EQ(stop.position, 0u);
}

TEST_F(DebugLinkStepTest, WatchesAnswerTheirValues) {
    struct Case {
        const char* name;
        std::vector<uint8_t> expression;
        double number;  // NaN: the text "Unable to evaluate"
    };
    const Case cases[] = {
        {"a constant", Expression({0xC0020000u, 42, 0x07520000u}), 42},
        {"a patch past the code", Expression({0xC0020000u, 42, 0x07520000u}, {100}), std::nan("")},
        {"a patch before the code", Expression({0xC0020000u, 42, 0x07520000u}, {0}), std::nan("")},
        {"code that cannot run", Expression({0x12345678u}), std::nan("")},
    };
    for (const Case& watch : cases) {
        SCOPED_TRACE(watch.name);
        const auto reply = Exchange(*client_, 10, PayloadWriter().U32(1).U32(9).Bytes(watch.expression).bytes());
        ASSERT_TRUE(reply);
        PayloadReader in(reply->payload);
        EXPECT_EQ(in.U32(), 1u);
        EXPECT_EQ(in.U32(), 9u);
        const uint32_t kind = in.U32() & 0xFFFFFF;
        if (std::isnan(watch.number)) {
            EXPECT_EQ(kind, 1u);
            EXPECT_EQ(in.String(), "Unable to evaluate");
        } else if (kind == 7) {
            EXPECT_EQ(in.S32(), int32_t(watch.number));
        } else {
            EXPECT_EQ(kind, 0u);
            EXPECT_EQ(in.F64(), watch.number);
        }
        EXPECT_FALSE(in.overrun());
    }
}

}  // namespace
}  // namespace debuglink

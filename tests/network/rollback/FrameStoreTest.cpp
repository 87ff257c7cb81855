/*
 * Checks the parts beneath a rollback session: the frame checksum, the ring of saved states, the
 * size limits of an input and the switches read from the environment. Where an AssertRecorder is
 * alive, a failed assertion is recorded and the call returns, so the test can look at what was
 * left unchanged; the death test has none and lets the real report end a child process. The store
 * tests save and load through ToyGame, whose state holds its own frame number and so shows which
 * saved state came back.
 */
#include "network/rollback/FrameChecksum.h"
#include "network/rollback/GameInput.h"
#include "network/rollback/RollbackLog.h"
#include "network/rollback/Sync.h"

#include "core/services/Dialogs.h"
#include "runtime/diagnostics/Console.h"

#include "network/rollback/RollbackTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using rollback_test::AssertRecorder;
using rollback_test::ToyGame;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int value : values) bytes.push_back(uint8_t(value));
    return bytes;
}

// The checksum's steps written out plainly over 64-bit sums, which cannot overflow for inputs of
// this size, to hold the block-wise 32-bit version to.
uint32_t ReferenceChecksum(const std::vector<uint8_t>& data) {
    // Both sums start at 65535 rather than 0, which is why empty input gives 0xFFFFFFFF.
    int64_t sum1 = 65535;
    int64_t sum2 = 65535;
    const size_t words = data.size() / 2;
    // The sums are folded after every 360 words and after a shorter last block. The 100000-byte
    // case has 50000 words: 138 full blocks and one of 320.
    for (size_t start = 0; start < words; start += 360) {
        for (size_t w = start; w < words && w < start + 360; ++w) {
            // The low byte comes first and the word is signed, so FF FF counts as -1 and lowers
            // the sum.
            sum1 += int16_t(uint16_t(data[2 * w] | (data[2 * w + 1] << 8)));
            sum2 += sum1;
        }
        // Adds the bits above the low 16 back in. For the bytes 01 00, sum1 is 65536 and folds to
        // 1, while sum2 is 131071 and folds to 65536. The result is 0x00010001.
        sum1 = (sum1 & 0xFFFF) + (sum1 >> 16);
        sum2 = (sum2 & 0xFFFF) + (sum2 >> 16);
    }
    if (data.size() % 2) {
        // An odd last byte is added as 0 to 255, after the last fold.
        sum1 += data.back();
        sum2 += sum1;
    }
    const uint32_t s1 = uint32_t(sum1);
    const uint32_t s2 = uint32_t(sum2);
    // The upper half wraps at 32 bits. For the single byte 01, s2 is 0x1FFFF, and 0x10000 +
    // 0xFFFF0000 leaves 0; s1 is 0x10000 and folds to 1, which gives 0x00000001.
    return ((s2 & 0xFFFF0000u) + (s2 << 16)) | uint32_t((int32_t(s1) >> 16) + (s1 & 0xFFFF));
}

TEST(RollbackFrameChecksum, MatchesTheFixedValues) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t expected;
    };
    const std::vector<Case> cases = {
        {"one word", Bytes({0x01, 0x00}), 0x00010001u},
        {"a trailing byte is added unsigned with no fold", Bytes({0x01}), 0x00000001u},
        {"words are signed", Bytes({0xFF, 0xFF}), 0xFFFEFFFEu},
        {"abc", Bytes({'a', 'b', 'c'}), 0xC52562C4u},
        {"empty", {}, 0xFFFFFFFFu},
        {"many blocks of -1", std::vector<uint8_t>(100000, 0xFF), ReferenceChecksum(std::vector<uint8_t>(100000, 0xFF))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rollback_FrameChecksum(c.bytes.data(), int64_t(c.bytes.size())), c.expected) << c.name;
    }
}

// The store's slots over the toy game's states: the frame in a state's first bytes names the
// frame it was saved as.
class RollbackFrameStore : public ::testing::Test {
protected:
    void SetUp() override {
        game.session = &session;
        sync.Init(SyncConfig{&game, 0, 0});
    }

    void SaveFrames(int32_t count) {
        // Frame 0 is saved by hand; after that IncrementFrame saves each new frame. The game has
        // to step first, or the saved state would still carry the previous frame's number.
        sync.SaveCurrentFrame();
        for (int32_t i = 1; i < count; ++i) {
            game.Step();
            sync.IncrementFrame();
        }
    }

    AssertRecorder asserts;
    RollbackSession session;
    ToyGame game;
    // Declared last and so destroyed first: it hands its saved buffers back to the game, which
    // must still exist.
    Sync sync;
};

TEST_F(RollbackFrameStore, TheTwentySecondFrameTakesSlotZeroAndFrameZeroIsGone) {
    // 23 frames go into 22 slots, so frame 22 replaces frame 0 and frame 1 becomes the oldest.
    SaveFrames(23);  // frames 0 to 22
    EXPECT_EQ(sync.GetLastSavedFrame().frame, 22);
    const std::vector<uint8_t> before = game.state;
    EXPECT_FALSE(sync.LoadFrame(0));
    EXPECT_EQ(AssertRecorder::Conditions(), std::vector<std::string>{"state->frame == frame"});
    EXPECT_EQ(sync.GetFrameCount(), 22);
    EXPECT_EQ(game.state, before);
    EXPECT_TRUE(sync.LoadFrame(1));  // the oldest still kept
    EXPECT_EQ(game.FrameInState(), 1);
}

TEST_F(RollbackFrameStore, LoadingTheNewestFrameSetsTheCountBackAndTheNextSaveTakesTheSlotAfterIt) {
    SaveFrames(5);  // frames 0 to 4
    ASSERT_TRUE(sync.LoadFrame(2));
    EXPECT_EQ(sync.GetFrameCount(), 2);
    EXPECT_EQ(sync.GetLastSavedFrame().frame, 2);
    EXPECT_EQ(game.FrameInState(), 2);
    ASSERT_TRUE(sync.LoadFrame(2));  // the newest frame now
    // The game does not step here, so the state saved as frame 3 still says 2. The old frame 3
    // would say 3, which tells the two apart below.
    sync.IncrementFrame();
    EXPECT_EQ(sync.GetLastSavedFrame().frame, 3);
    EXPECT_TRUE(sync.LoadFrame(3));
    EXPECT_EQ(game.FrameInState(), 2) << "the slot of frame 3 holds the state saved after the load";
    EXPECT_TRUE(AssertRecorder::Texts().empty());
}

TEST(RollbackFrameStoreRelease, EverySavedBufferGoesBackOnceThroughTheListener) {
    ToyGame game;
    {
        Sync sync;
        sync.Init(SyncConfig{&game, 0, 0});
        for (int i = 0; i < 30; ++i) sync.IncrementFrame();  // slots refilled: the old buffers go back
        // Two buffers for each slot, the state and its ids. The saves beyond the number of slots
        // must already have given back what they replaced.
        EXPECT_EQ(game.live.size(), 2u * Sync::kSavedFrames);
    }
    // The Sync ended with the inner block, and its destructor must have returned the rest.
    EXPECT_TRUE(game.live.empty());
    EXPECT_EQ(game.unknownFrees, 0);
}

TEST(RollbackGameInput, SizesOneToThirtyAreTakenAndOthersFailTheirAssertion) {
    AssertRecorder asserts;
    // 31 bytes long, so even the refused size of 31 would stay inside the array.
    const uint8_t source[31] = {1, 2, 3};
    struct Case {
        int32_t size;
        const char* failure;  // nullptr: taken
    };
    // -1 passes the check for zero and fails the upper limit instead, because it is compared as an
    // unsigned number.
    const Case cases[] = {
        {30, nullptr},
        {1, nullptr},
        {0, "new_size"},
        {31, "new_size <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS"},
        {-1, "new_size <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS"},
    };
    for (const Case& c : cases) {
        AssertRecorder::Texts().clear();
        GameInput input;
        input.Init(nullptr, 2);
        // A mark to tell the outcomes apart: a refused Init leaves the 9, size 1 must clear it to
        // 0, and size 30 replaces it with the source's 2.
        input.bits[1] = 9;
        EXPECT_EQ(input.Init(source, c.size), c.failure == nullptr) << c.size;
        if (c.failure) {
            EXPECT_EQ(AssertRecorder::Conditions(), std::vector<std::string>{c.failure}) << c.size;
            EXPECT_EQ(input.size, 2) << "a refused size changes nothing";
            EXPECT_EQ(input.bits[1], 9);
        } else {
            EXPECT_TRUE(AssertRecorder::Texts().empty()) << c.size;
            EXPECT_EQ(input.size, c.size);
            EXPECT_EQ(input.frame, -1);
            EXPECT_EQ(input.bits[0], 1);
            EXPECT_EQ(input.bits[1], c.size > 1 ? 2 : 0);
        }
    }
}

TEST(RollbackGameInputDeathTest, TheRealReportEndsTheProcessWithExitCodeOne) {
    // The block runs in a child process, so the hooks it sets do not reach other tests. Only the
    // child's stderr is matched, which is why console and dialog text are both sent there.
    EXPECT_EXIT(
        {
            Console_SetStdoutEnabled(false);
            Console_SetOutputCallback([](const char* text) { std::fputs(text, stderr); });
            Dialog_Service.message = [](const char* text) { std::fputs(text, stderr); };
            GameInput input;
            input.Init(nullptr, 31);
        },
        ::testing::ExitedWithCode(1),
        "Assertion: new_size <= GAMEINPUT_MAX_BYTES \\* GAMEINPUT_MAX_PLAYERS @ multiplayer/lib/game_input:[0-9]+ "
        "\\(pid:[0-9]+\\)");
}

TEST(RollbackLogSwitch, ReadsTrueInAnyCaseAndNonZeroNumbersAsOn) {
    const char* name = "ROLLBACK_TEST_SWITCH";
    struct Case {
        const char* value;  // nullptr: not set
        bool on;
    };
    const Case cases[] = {{"true", true}, {"TrUe", true}, {"1", true}, {"12", true}, {"0", false},
                          {"false", false}, {"", false}, {"yes", false}, {nullptr, false}};
    for (const Case& c : cases) {
        if (c.value) {
            setenv(name, c.value, 1);
        } else {
            // The variable still holds the previous case's value, so it has to be removed, not
            // just left alone.
            unsetenv(name);
        }
        EXPECT_EQ(Rollback_ConfigFlag(name), c.on) << (c.value ? c.value : "(unset)");
    }
    // The log's switches keep their first reading.
    setenv(name, "1", 1);
    RollbackOnceFlag flag(name);
    EXPECT_TRUE(flag.Get());
    setenv(name, "0", 1);
    EXPECT_TRUE(flag.Get());
    unsetenv(name);
}

}  // namespace

/*
 * Passes sizes, handles and frames out of range to a rollback session and to its frame store. In
 * the first test every case gets a fresh session, and its call hands back a result and the bytes
 * it wrote. The loop compares these with the expected ones, along with the failed assertions and
 * the events sent to the game, then makes an ordinary call to show that the session still works.
 * The second test drives Sync directly with a listener that saves empty states.
 */
#include "network/rollback/RollbackSession.h"
#include "network/rollback/Sync.h"

#include "network/rollback/RollbackTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using rollback_test::AssertRecorder;
using rollback_test::ToyGame;

// A listener whose saved states are empty.
class EmptyStateGame final : public SessionListener {
public:
    bool SaveGameState(uint8_t*& buffer, int32_t& length, int32_t*& ids, int32_t& idsLength) override {
        // Reports success with no bytes, so the store takes the frame but has nothing to load
        // later.
        buffer = nullptr;
        length = 0;
        ids = nullptr;
        idsLength = 0;
        return true;
    }
    bool CompressState(const void*, uint32_t, void*&, uint32_t&) override { return false; }
    bool LoadGameState(const uint8_t*, int32_t, const int32_t*, int32_t) override {
        // Counted so that a test can show that a refused load never reached the listener.
        ++loads;
        return true;
    }
    bool DecompressState(const void*, uint32_t, void*&, uint32_t&) override { return false; }
    bool LogGameState(const char*, const uint8_t*, int32_t) override { return true; }
    bool DiffGameStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override { return true; }
    void* AllocateBuffer(uint32_t) override { return nullptr; }
    void FreeBuffer(void*) override {}
    bool AdvanceFrame() override { return true; }
    bool OnEvent(RollbackEvent*) override { return true; }
    bool PlayersReady() override { return true; }

    int loads = 0;
};

struct Outcome {
    int32_t result;
    std::vector<uint8_t> written;  // what the call left in its output, when it has one
};

// Each case runs against a game that runs, or, for preferences, that waits for them: a sync test of
// 2 players with 4-byte inputs, or a single-player game. Outputs are heap buffers of exactly the
// size passed, so that a write past them is caught.
struct Case {
    const char* name;
    bool syncTest;
    bool prefsGame;
    std::function<Outcome(RollbackSession&)> call;
    int32_t result;
    std::vector<uint8_t> written;
    const char* assertion;  // nullptr: none
};

Outcome Synchronize(RollbackSession& session, int32_t size) {
    // The trailing parentheses zero the buffer, so bytes the call leaves alone compare as 0. The
    // size must not be negative, which is why the case of -8 brings its own output byte.
    std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(size)]());
    int32_t flags = -1;
    const int32_t result = session.SynchronizeInput(out.get(), size, flags);
    return {result, std::vector<uint8_t>(out.get(), out.get() + size)};
}

std::vector<uint8_t> Filled(size_t count, uint8_t value) { return std::vector<uint8_t>(count, value); }

TEST(RollbackBadInput, RefusedOrCutWithNothingWrittenPastABuffer) {
    const std::vector<uint8_t> many = Filled(64, 0xAB);
    // A single-player input holds at most 30 bytes, so 64 given bytes come out as 30 of 0xAB, and
    // the last 10 of the 40 output bytes stay 0.
    std::vector<uint8_t> singleWritten = Filled(30, 0xAB);
    singleWritten.resize(40, 0);
    // 2^31 would be negative if read as a signed 32-bit number, and 31 is one past the largest
    // input size. The lambdas with [&] refer to many, which must outlive this array.
    const Case cases[] = {
        {"synchronising into fewer bytes than players times input size", true, false,
         [](RollbackSession& s) {
             // Two players with 4 bytes each need 8. With room for 5, the output ends after player
             // 0's four bytes and the first byte of player 1, who gave no input and reads as 0.
             const uint8_t local[4] = {1, 2, 3, 4};
             s.AddLocalInput(0, local, 4);
             return Synchronize(s, 5);
         },
         ROLLBACK_OK, {1, 2, 3, 4, 0}, nullptr},
        {"a negative output size writes nothing", true, false,
         [](RollbackSession& s) {
             int32_t flags;
             // Any write through the output pointer would change this byte.
             uint8_t guard = 0x5A;
             const int32_t result = s.SynchronizeInput(&guard, -8, flags);
             return Outcome{result, {guard}};
         },
         ROLLBACK_OK, {0x5A}, nullptr},
        {"more local bytes than the input size (sync test)", true, false,
         [&](RollbackSession& s) {
             // Player 0's input is cut to 4 bytes. The zeros after it show that the excess did not
             // spill into player 1's part.
             s.AddLocalInput(0, many.data(), 64);
             return Synchronize(s, 8);
         },
         ROLLBACK_OK, {0xAB, 0xAB, 0xAB, 0xAB, 0, 0, 0, 0}, nullptr},
        {"more local bytes than the input size (single-player)", false, false,
         [&](RollbackSession& s) {
             s.AddLocalInput(0, many.data(), 64);
             return Synchronize(s, 40);
         },
         ROLLBACK_OK, singleWritten, nullptr},
        {"a local input for a handle no player has", true, false,
         [&](RollbackSession& s) { return Outcome{s.AddLocalInput(2, many.data(), 4), {}}; },
         ROLLBACK_PLAYER_OUT_OF_RANGE, {}, nullptr},
        {"preferences of 801 bytes", true, true,
         [&](RollbackSession& s) { return Outcome{s.SetPlayerPrefsFor(many.data(), 801, 1), {}}; },
         ROLLBACK_PREFS_TOO_LARGE, {}, nullptr},
        {"preferences of 2^31 bytes", false, true,
         [&](RollbackSession& s) { return Outcome{s.SetPlayerPrefs(many.data(), 0x80000000u), {}}; },
         ROLLBACK_PREFS_TOO_LARGE, {}, nullptr},
        {"a sync test of 0 players", true, false,
         [](RollbackSession& s) { return Outcome{s.StartSyncTest(nullptr, 0, 4, false, false), {}}; },
         ROLLBACK_PLAYER_OUT_OF_RANGE, {}, nullptr},
        {"a sync test with 31-byte inputs", true, false,
         [](RollbackSession& s) { return Outcome{s.StartSyncTest(nullptr, 2, 31, false, false), {}}; },
         ROLLBACK_NOT_ALLOWED, {}, "new_size <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS"},
    };
    for (const Case& c : cases) {
        // Locals are destroyed in reverse order, so the session ends while the game it reports to
        // and the assertion recorder still exist.
        AssertRecorder asserts;
        ToyGame game;
        RollbackSession session;
        game.session = &session;
        if (c.syncTest) {
            session.StartSyncTest(&game, 2, 4, false, c.prefsGame);
        } else {
            session.StartSinglePlayer(&game, false, c.prefsGame);
        }
        session.SetRandomInput(false);
        session.Idle();
        // Events from the start and the first Idle are counted beforehand, so that a difference
        // afterwards can only come from the call under test.
        const size_t eventsBefore = game.events.size();
        const Outcome outcome = c.call(session);
        EXPECT_EQ(outcome.result, c.result) << c.name;
        EXPECT_EQ(outcome.written, c.written) << c.name;
        EXPECT_EQ(AssertRecorder::Conditions(),
                  c.assertion ? std::vector<std::string>{c.assertion} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(game.events.size(), eventsBefore) << c.name << ": nothing reported to the game";
        // The game goes on as before the refused call.
        const uint8_t local = 0x11;
        // The follow-up must suit the session's state: one that waits for preferences gets them,
        // and a running one gets an input.
        if (c.prefsGame) {
            EXPECT_EQ(session.SetPlayerPrefs(&local, 1), ROLLBACK_OK) << c.name;
        } else {
            EXPECT_EQ(session.AddLocalInput(0, &local, 1), ROLLBACK_OK) << c.name;
        }
    }
}

TEST(RollbackBadInput, AnEmptySavedStateChecksumsAsEmptyAndCannotBeLoaded) {
    AssertRecorder asserts;
    EmptyStateGame game;
    Sync sync;
    sync.Init(SyncConfig{&game, 0, 0});
    sync.SaveCurrentFrame();
    // With no bytes to add, both sums of the checksum keep their starting value of 0xFFFF, one in
    // each half.
    EXPECT_EQ(sync.GetLastSavedFrame().checksum, 0xFFFFFFFFu);
    // Frame 0 is found, but its empty state fails the assertion and the load stops before it calls
    // the listener.
    EXPECT_FALSE(sync.LoadFrame(0));
    EXPECT_EQ(AssertRecorder::Conditions(), std::vector<std::string>{"state->state && state->state_size"});
    EXPECT_EQ(game.loads, 0);
    EXPECT_FALSE(sync.LoadFrame(-3));
    // The first failure is still in the list, so only the last entry belongs to frame -3, which no
    // slot holds.
    EXPECT_EQ(AssertRecorder::Conditions().back(), "state->frame == frame");
}

}  // namespace

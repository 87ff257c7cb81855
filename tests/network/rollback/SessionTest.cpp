/*
 * Drives a rollback session and a toy game together under the two local backends, single player
 * and sync test, and checks the result codes, events, inputs and frame numbers that come out. Game
 * wires the toy and the session to each other and starts the chosen backend; a test then runs
 * frames through the toy's Frame(), or spells them out as Idle(), Step() and AdvanceFrame(). What
 * the session told the game is read back from the toy's events, lastInputs and loadedFrames. Tests
 * shared by both backends loop over the two kinds and name the kind in their failure messages,
 * while those about replayed frames use the sync test alone.
 */
#include "network/rollback/RollbackSession.h"

#include "network/rollback/RollbackTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using rollback_test::AssertRecorder;
using rollback_test::ToyGame;

enum class Kind { SinglePlayer, SyncTest };

// A toy game with a session of the given backend: the sync test runs 3 players with 4-byte inputs.
struct Game {
    explicit Game(Kind kind, bool manualStart = false, bool usePlayerPrefs = false) {
        // Set before the start call, so the toy can already reach its session should the backend
        // call into it while starting.
        toy.session = &session;
        if (kind == Kind::SinglePlayer) {
            session.StartSinglePlayer(&toy, manualStart, usePlayerPrefs);
        } else {
            session.StartSyncTest(&toy, 3, 4, manualStart, usePlayerPrefs);
        }
    }
    // Adds each comparison as 0 or 1, so the result tells a game that has not started (0) from one
    // announced once (1) or more than once.
    int StartEvents() const {
        int count = 0;
        for (const RollbackEvent& event : toy.events) count += event.code == 1003;
        return count;
    }

    // Declared before the session and so destroyed after it: the session was handed a pointer to
    // the toy, which has to outlive it. The toy points back at the sibling member, so a copied
    // Game would still refer to the original's session.
    ToyGame toy;
    RollbackSession session;
};

const Kind kBothKinds[] = {Kind::SinglePlayer, Kind::SyncTest};

const char* Name(Kind kind) { return kind == Kind::SinglePlayer ? "single-player" : "sync test"; }

TEST(RollbackSession, WithoutABackendEveryOperationAnswersNoSession) {
    RollbackSession session;
    uint8_t bytes[8] = {};
    int32_t value = 0;
    RollbackPlayer player{0, 1};
    // The closures capture by reference and run only in the loop below, so they share one session
    // and one set of arguments.
    const std::vector<std::function<int32_t()>> operations = {
        [&] { return session.Idle(); },
        [&] { return session.AddPlayer(&player, value); },
        [&] { return session.AddLocalInput(0, bytes, 1); },
        [&] { return session.SynchronizeInput(bytes, 8, value); },
        [&] { return session.AdvanceFrame(); },
        [&] { return session.SetFrameDelay(2); },
        [&] { return session.SetRandomInput(true); },
        [&] { return session.SyncOnFrame(0); },
        [&] { return session.StartGame(); },
        [&] { return session.Chat("hi", -1); },
        [&] { return session.SetPlayerPrefsFor(bytes, 1, 0); },
        [&] { return session.SetPlayerPrefs(bytes, 1); },
        [&] { return session.SetExtraLatency(5); },
    };
    for (size_t i = 0; i < operations.size(); ++i) EXPECT_EQ(operations[i](), ROLLBACK_NO_SESSION) << "operation " << i;
    // The answer here is a frame number, not a result code. Single player gives the same -1 before
    // its first frame, so -1 alone does not mean that no session exists.
    EXPECT_EQ(session.GetConfirmedFrame(), -1);
}

// Player numbers count from 1 and handles from 0: number 3 of the sync test's three players gets
// handle 2, while 0 and 4 fall outside and give result 3.
TEST(RollbackSession, PlayerNumbersOutsideTheBackendsRangeAreRefused) {
    struct Case {
        Kind kind;
        int32_t number;
        int32_t result;
        int32_t handle;
    };
    const Case cases[] = {
        {Kind::SinglePlayer, 0, 3, -1}, {Kind::SinglePlayer, 1, 0, 0}, {Kind::SinglePlayer, 2, 3, -1},
        {Kind::SyncTest, 0, 3, -1},     {Kind::SyncTest, 1, 0, 0},     {Kind::SyncTest, 3, 0, 2},
        {Kind::SyncTest, 4, 3, -1},
    };
    for (const Case& c : cases) {
        Game game(c.kind);
        const RollbackPlayer player{0, c.number};
        // Starts at the value the refused rows expect, so a refusal that still hands out a handle
        // fails the test.
        int32_t handle = -1;
        EXPECT_EQ(game.session.AddPlayer(&player, handle), c.result) << Name(c.kind) << " " << c.number;
        EXPECT_EQ(handle, c.handle) << Name(c.kind) << " " << c.number;
    }
}

// The two inputs share a bit on purpose. 0x01 | 0x04 gives 0x05, where keeping only the last call
// would give 0x04; 0x10 | 0x10 stays 0x10, where adding would give 0x20.
TEST(RollbackSession, LocalInputWaitsForTheRunningGameAndTwoCallsInAFrameAreOred) {
    for (Kind kind : kBothKinds) {
        Game game(kind);
        game.session.SetRandomInput(false);
        const uint8_t first[2] = {0x01, 0x10};
        const uint8_t second[2] = {0x04, 0x10};
        EXPECT_EQ(game.session.AddLocalInput(0, first, 2), ROLLBACK_NOT_RUNNING) << Name(kind);
        // The first Idle() is what starts the game. The same AddLocalInput call is refused before
        // it and accepted after it.
        game.session.Idle();
        EXPECT_EQ(game.StartEvents(), 1) << Name(kind);
        EXPECT_EQ(game.session.AddLocalInput(0, first, 2), ROLLBACK_OK);
        EXPECT_EQ(game.session.AddLocalInput(0, second, 2), ROLLBACK_OK);
        game.toy.Step();
        EXPECT_EQ(game.toy.lastInputs[0], 0x05) << Name(kind);
        EXPECT_EQ(game.toy.lastInputs[1], 0x10) << Name(kind);
        // Ends the frame that collected the inputs. No input is added for the next one, so its
        // first byte must be 0 and not 0x05 again.
        game.session.AdvanceFrame();
        game.toy.Step();
        EXPECT_EQ(game.toy.lastInputs[0], 0) << Name(kind) << ": the next frame starts from nothing";
    }
}

TEST(RollbackSession, AManualStartWaitsForStartGameAndPreferencesMustComeFirstWhenUsed) {
    for (Kind kind : kBothKinds) {
        Game manual(kind, true, false);
        manual.session.Idle();
        EXPECT_EQ(manual.StartEvents(), 0) << Name(kind);
        EXPECT_EQ(manual.session.StartGame(), ROLLBACK_OK);
        // Called twice so that the count of 1 also shows that a later Idle() does not announce the
        // start again.
        manual.session.Idle();
        manual.session.Idle();
        EXPECT_EQ(manual.StartEvents(), 1) << Name(kind);

        Game prefs(kind, false, true);
        const uint8_t bytes[3] = {1, 2, 3};
        // Without preferences neither StartGame() nor Idle() gets the game going, even though this
        // game was not set to a manual start.
        EXPECT_EQ(prefs.session.StartGame(), ROLLBACK_NOT_ALLOWED) << Name(kind);
        prefs.session.Idle();
        EXPECT_EQ(prefs.StartEvents(), 0) << Name(kind);
        EXPECT_EQ(prefs.session.SetPlayerPrefs(bytes, 3), ROLLBACK_OK);
        EXPECT_EQ(prefs.session.StartGame(), ROLLBACK_OK);
        prefs.session.Idle();
        EXPECT_EQ(prefs.StartEvents(), 1) << Name(kind);
        // Once the start has been announced the preferences are closed, even for the same bytes
        // that were accepted a moment ago.
        EXPECT_EQ(prefs.session.SetPlayerPrefs(bytes, 3), ROLLBACK_NOT_ALLOWED) << Name(kind) << ": after the start";

        Game plain(kind);
        EXPECT_EQ(plain.session.SetPlayerPrefs(bytes, 3), ROLLBACK_NOT_ALLOWED) << Name(kind) << ": not used";
    }
}

TEST(RollbackSession, PreferencesUpTo800BytesArriveWholeAndChatIsCutTo128) {
    for (Kind kind : kBothKinds) {
        Game game(kind, false, true);
        // One byte over the limit, so a single buffer serves both the refusal at 801 and the
        // acceptance at 800.
        std::vector<uint8_t> prefs(801);
        // The cast wraps at 256: index 36 gives 253 and index 37 gives 4. As 7 is odd, the pattern
        // repeats only after 256 bytes, so a shifted or shortened copy would show.
        for (size_t i = 0; i < prefs.size(); ++i) prefs[i] = uint8_t(i * 7 + 1);
        EXPECT_EQ(game.session.SetPlayerPrefs(prefs.data(), 801), ROLLBACK_PREFS_TOO_LARGE) << Name(kind);
        // A refused call raises no event, which is why the accepted one below is found at index 0.
        EXPECT_TRUE(game.toy.events.empty());
        EXPECT_EQ(game.session.SetPlayerPrefs(prefs.data(), 800), ROLLBACK_OK) << Name(kind);
        ASSERT_EQ(game.toy.events.size(), 1u);
        // Read only before Chat() adds another event, since growing the container may move its
        // elements and leave this reference dangling.
        const RollbackEvent& event = game.toy.events[0];
        EXPECT_EQ(event.code, 1014);
        EXPECT_EQ(event.a, 0);
        EXPECT_EQ(event.b, 800);
        EXPECT_EQ(std::vector<uint8_t>(event.data, event.data + 800), std::vector<uint8_t>(prefs.begin(), prefs.begin() + 800));

        const std::string text(500, 'x');
        EXPECT_EQ(game.session.Chat(text.c_str(), 2), ROLLBACK_OK);
        const RollbackEvent& chat = game.toy.events.back();
        EXPECT_EQ(chat.code, 1013);
        EXPECT_EQ(chat.a, 0);
        EXPECT_EQ(chat.b, 2);
        // The string is built up to the first zero byte, so equality also shows that a terminator
        // follows the 128th character of the 500 sent.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(chat.data)), std::string(128, 'x')) << Name(kind);
    }
    Game single(Kind::SinglePlayer, false, true);
    const uint8_t byte = 1;
    // The last argument is the player's handle. Single player refuses handle 1, whereas the sync
    // test accepts handle 2 and passes it on in the event's field a.
    EXPECT_EQ(single.session.SetPlayerPrefsFor(&byte, 1, 1), ROLLBACK_UNSUPPORTED);
    Game sync(Kind::SyncTest, false, true);
    EXPECT_EQ(sync.session.SetPlayerPrefsFor(&byte, 1, 2), ROLLBACK_OK);
    EXPECT_EQ(sync.toy.events.back().a, 2);
}

// After n frames both backends report n - 1. They differ only before the first frame, where single
// player says -1 and the sync test 0, so the sync test shows 0 twice.
TEST(RollbackSession, ConfirmedFramesOfBothBackends) {
    struct Case {
        Kind kind;
        std::vector<int32_t> confirmed;  // before the first frame, then after each
    };
    const Case cases[] = {
        {Kind::SinglePlayer, {-1, 0, 1, 2, 3}},
        {Kind::SyncTest, {0, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Game game(c.kind);
        std::vector<int32_t> confirmed = {game.session.GetConfirmedFrame()};
        for (int i = 0; i < 4; ++i) {
            game.toy.Frame();
            confirmed.push_back(game.session.GetConfirmedFrame());
        }
        EXPECT_EQ(confirmed, c.confirmed) << Name(c.kind);
    }
}

TEST(RollbackSyncTest, RandomInputChangesTheOtherPlayersEveryFrameAndLeavesTheLocalOne) {
    for (bool random : {true, false}) {
        Game game(Kind::SyncTest);
        game.session.SetRandomInput(random);
        std::vector<std::vector<uint8_t>> seen;
        // Fills the first 4 of the 12 input bytes, which are 3 players times 4 bytes. The other 8
        // belong to the two remaining players and are collected in seen.
        const uint8_t local[4] = {7, 0, 0, 9};
        for (int i = 0; i < 5; ++i) {
            game.toy.Frame(local, 4);
            EXPECT_EQ(std::vector<uint8_t>(game.toy.lastInputs.begin(), game.toy.lastInputs.begin() + 4),
                      std::vector<uint8_t>(local, local + 4));
            seen.emplace_back(game.toy.lastInputs.begin() + 4, game.toy.lastInputs.begin() + 12);
        }
        for (size_t i = 0; i < seen.size(); ++i) {
            // Frame 0 has no predecessor to differ from. Only neighbouring frames are compared, so
            // a value may come back later; with random input off, the others must send plain
            // zeros.
            if (random && i > 0) {
                EXPECT_NE(seen[i], seen[i - 1]) << "frame " << i;
            } else if (!random) {
                EXPECT_EQ(seen[i], std::vector<uint8_t>(8, 0)) << "frame " << i;
            }
        }
    }
}

TEST(RollbackSyncTest, TheFrameMarkedForSynchronisingAndTheNextAreNotReplayed) {
    // No frame in the state is numbered -1, so that pass never marks one and gives the undisturbed
    // run to compare with.
    for (int syncAt : {-1, 5}) {
        Game game(Kind::SyncTest);
        for (int i = 0; i < 10; ++i) {
            game.session.Idle();
            // The mark is set after Idle() and before the Step() of the frame it concerns. With
            // the state at frame 5, the loads of 5 and 6 drop out and replaying resumes with 7.
            if (game.toy.FrameInState() == syncAt) game.session.SyncOnFrame(0);
            game.toy.Step();
            game.session.AdvanceFrame();
        }
        // Each replay starts from the frame before the one it checks.
        const std::vector<int32_t> expected =
            syncAt < 0 ? std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9} : std::vector<int32_t>{1, 2, 3, 4, 7, 8, 9};
        EXPECT_EQ(game.toy.loadedFrames, expected) << "sync at " << syncAt;
    }
}

TEST(RollbackSyncTest, ADeterministicGameRunsTwoHundredFramesWithoutAMismatch) {
    Game game(Kind::SyncTest);
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 200; ++i) {
        // Inputs change from frame to frame, wrapping at 256 (i = 100 gives 44 in the second
        // byte), so the replays are not checked against a constant input.
        const uint8_t local[4] = {uint8_t(i), uint8_t(i * 3), 0, 1};
        game.toy.Frame(local, 4);
    }
    // Mismatches are written to the error stream, so empty output means that none was reported.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(game.toy.FrameInState(), 200);
    // One load for each frame but the first, in line with the nine loads for ten frames in the
    // test above.
    EXPECT_EQ(game.toy.loadedFrames.size(), 199u);
    EXPECT_EQ(game.session.GetConfirmedFrame(), 199);
}

TEST(RollbackSyncTest, AStepReadingOutsideTheStateIsReportedAfterBothLogsAndTheDiffAndCheckingGoesOn) {
    Game game(Kind::SyncTest);
    // The step now depends on something the saved state does not hold, so a replay from that state
    // comes out differently.
    game.toy.readsOutside = true;
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) game.toy.Frame();
    const std::string output = ::testing::internal::GetCapturedStderr();
    // Both texts stop at the opening bracket, which leaves the checksums after it out of the
    // comparison.
    const std::string frame2 = "log state-original.log\nlog state-rollback.log\ndiff\nChecksum for frame 2 does not match saved (";
    const std::string frame3 = "log state-original.log\nlog state-rollback.log\ndiff\nChecksum for frame 3 does not match saved (";
    // Found at position 0, so nothing is printed ahead of frame 2. Frame 3 only has to appear
    // somewhere, which shows that checking went on after the first mismatch.
    EXPECT_EQ(output.find(frame2), 0u) << output;
    EXPECT_NE(output.find(frame3), std::string::npos) << output;
    EXPECT_EQ(output.find("Frame number"), std::string::npos);
}

}  // namespace

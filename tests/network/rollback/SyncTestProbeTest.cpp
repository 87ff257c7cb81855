/*
 * Runs the runner on a generated rollback game and judges the run by its exit code and console
 * output. A run gets a test folder of its own, which is deleted once the runner has returned, and
 * environment variables choose how the game behaves. Two of the tests expect the replayed frames
 * to match the saved ones; the other two make a step depend on something outside the state and
 * look for the report of the mismatch.
 */
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/ProbeRollback.h"
#include "support/RunnerProcess.h"

#include "network/rollback/RollbackProbeGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

size_t Occurrences(const std::string& text, const std::string& piece) {
    size_t count = 0;
    // The search goes on one character after a hit, so overlapping hits count separately: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

TEST(SyncTestProbe, ADeterministicGamePlaysATwoPlayerSyncTestWithoutAMismatch) {
    const std::string folder = probe::MakeTestFolder("rollback_sync_test");
    const probe::RunResult run = probe::RunRunner({"-game", rollback_test::WriteRollbackGame(folder)});
    // Removed before the checks, since run already holds the output they need and a failed check
    // then leaves no folder behind.
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // InOrder fills this in, and the message below reads it only after the check has failed.
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"Starting in local synctest mode", "probe: rollback game created\n",
                                "Game is running! You are player 0.\n", "Creating 2 player objects in room.\n",
                                "probe: rollback frame " + std::to_string(probe::ROLLBACK_LAST_FRAME) +
                                    " players 2\n"},
                               &missing))
        << "missing or out of order: " << missing << "\n"
        << run.output;
    // The exit code cannot stand in for this check: the clock test below also expects 0 from a run
    // that reports mismatches.
    EXPECT_EQ(run.output.find("does not match"), std::string::npos) << run.output;
}

TEST(SyncTestProbe, AStepThatReadsTheClockIsReportedWithBothStates) {
    const std::string folder = probe::MakeTestFolder("rollback_sync_clock");
    // The variable belongs to the test process itself, so it is set just for the run. Left in
    // place, it would make the later tests in this process read the clock too.
    setenv("PROBE_ROLLBACK_CLOCK", "1", 1);
    const probe::RunResult run = probe::RunRunner({"-game", rollback_test::WriteRollbackGame(folder)});
    unsetenv("PROBE_ROLLBACK_CLOCK");
    std::filesystem::remove_all(folder);
    // A mismatch is reported but does not stop the game, so the run still ends with 0.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Checksum for frame "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" does not match saved ("), std::string::npos);
    // One mismatch prints a summary for each of its two states. More than one frame may differ, so
    // two is a lower bound.
    EXPECT_GE(Occurrences(run.output, "** state summary **\n"), 2u) << "the original and the replayed state";
}

}  // namespace

namespace {

// The probe's rollback room driven by the rollback builtins alone; with drift set, its players
// write a member that the state does not determine.
probe::RunResult RunScriptedGame(const char* folderName, bool drift) {
    const std::string folder = probe::MakeTestFolder(folderName);
    setenv("PROBE_ROLLBACK_MODE", "builtins", 1);
    if (drift) setenv("PROBE_ROLLBACK_DRIFT", "1", 1);
    const probe::RunResult run = probe::RunRunner({"-game", rollback_test::WriteRollbackGame(folder)});
    // Done whether or not drift was set, as unsetting a name that is absent does no harm.
    unsetenv("PROBE_ROLLBACK_DRIFT");
    unsetenv("PROBE_ROLLBACK_MODE");
    std::filesystem::remove_all(folder);
    return run;
}

TEST(SyncTestProbe, AGameDrivenByTheBuiltinsPlaysItsFramesAndLeaves) {
    const probe::RunResult run = RunScriptedGame("rollback_builtins", false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"Starting in local synctest mode", "probe: rollback game created\n",
                                "Game is running! You are player 0.\n", "Creating 2 player objects in room.\n",
                                "probe: rollback info player 1 Guest 64x64\n",
                                "probe: rollback frame " + std::to_string(probe::ROLLBACK_SCRIPTED_LAST_FRAME) +
                                    " players 2\n"},
                               &missing))
        << "missing or out of order: " << missing << "\n"
        << run.output;
    EXPECT_EQ(run.output.find("does not match"), std::string::npos) << run.output;
    // An error line could stand between the expected lines without disturbing their order, so it
    // is looked for separately.
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
}

TEST(SyncTestProbe, AMemberTheStateDoesNotDetermineIsNamedInTheDiff) {
    const probe::RunResult run = RunScriptedGame("rollback_builtins_drift", true);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(" does not match saved ("), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("============= Diff =============\n"), std::string::npos);
    // The mismatch line alone would not tell which data differed. This asks for the object and the
    // path of the member within it.
    EXPECT_NE(run.output.find("(obj_rbplayer) diff in varMap.drift: "), std::string::npos) << run.output;
}

}  // namespace

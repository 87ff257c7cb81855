/*
 * Starts the runner as a child process on a small game whose only object faults when it is
 * created, then checks what the crash leaves behind: console lines, exit code and report file.
 * Each test writes its data.win into a folder named after the test and removes that folder at the
 * end. The report's name differs from run to run, so its path is read from the child's output.
 * Environment variables set around a run steer the child, to choose folders or to make it throw
 * instead of fault.
 */
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

// Sets an environment variable for the runs of one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    ~ScopedVariable() { unsetenv(name_); }
    // A copy's destructor would unset the variable while the first object's scope is still
    // running.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Kept as a pointer for the destructor, so the name must outlive the object; the callers pass
    // string literals.
    const char* name_;
};

// The frame is built from the object's name and its event, so it must change along with
// WriteCrashGame. The printed line is one more than the constant: a CRASH_LINE of 4 would show as
// 5.
const std::string kFrame = "ovl_Object_obj_crash_Create_0:" + std::to_string(probe::CRASH_LINE + 1) + "\n";

class CrashDumpTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A game whose only instance is obj_crash, under the game name given.
    std::string WriteCrashGame(const std::string& gameName = "crashgame") {
        probe::FixtureChanges changes;
        changes.edit = [gameName](datafile::GeneralHeader& header, std::vector<datafile::ObjectDef>& objects,
                                  std::vector<datafile::RoomDef>& rooms) {
            header.gameName = gameName;
            datafile::ObjectDef crash;
            crash.name = "obj_crash";
            // Event 0, 0 is what the stack frame prints as Create_0.
            crash.events = {{0, 0, probe::CRASH_CREATE}};
            objects = {crash};
            datafile::RoomDef room;
            room.name = "rm_crash";
            // The instance keeps its default values and so becomes obj_crash, the sole entry in
            // objects.
            room.instances = {datafile::RoomInstanceDef{}};
            rooms = {room};
        };
        const std::string game = folder_ + "/data.win";
        // ASSERT_TRUE cannot be used here: it returns without a value, and this function returns a
        // string.
        EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
        return game;
    }

    std::string folder_;
};

// The text after the first match of the pattern's group; empty when there is none.
std::string Find(const std::string& text, const std::string& pattern) {
    std::smatch match;
    // The pattern needs a group, as match[1] is what is returned. The dot does not match a line
    // break, so "(.*)" stays within one line of the output.
    return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : std::string();
}

TEST_F(CrashDumpTest, AFaultPrintsTheScriptStackWritesAReportAndExitsWithOne) {
    const std::string game = WriteCrashGame();
    const probe::RunResult run = probe::RunRunner({"-game", game, "-headless", "-minidumpdir", folder_ + "/d"});
    EXPECT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;

    // The probe prints the address before it faults, and the console line and the report must both
    // repeat it.
    const std::string address = Find(run.output, "probe: fault at (\\S+)\n");
    ASSERT_NE(address, "") << run.output;
    std::string missing;
    // 0000000b is 11 in hexadecimal, the same signal number the report writes as "Signal 11
    // (SIGSEGV)".
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"\nException detected during headless!\n", "OVL stack frame is!\n", kFrame,
                                "Minidump created.\n", "Minidump filepath is " + folder_ + "/d/",
                                "Exception happened code=0000000b address=" + address + "\n"},
                               &missing))
        << "missing or out of order: " << missing << "\n" << run.output;

    // The sentence ends in a full stop of its own, which the pattern leaves outside the group:
    // "x.dmp." gives "x.dmp".
    const std::string path = Find(run.output, "Minidump filepath is (.*)\\.\n");
    // The name has the form of a random (version 4) UUID: the third group starts with 4 and the
    // fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(path, std::regex(folder_ + "/d/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.dmp")))
        << path;
    const std::string report = probe::ReadText(path);
    EXPECT_TRUE(probe::InOrder(report,
                               {"Signal 11 (SIGSEGV)\n", "Fault address " + address + "\n", "Native back-trace:\n",
                                "probe_runner", "Script call stack:\n" + kFrame},
                               &missing))
        << "missing or out of order: " << missing << "\n" << report;
    EXPECT_EQ(report.find("Memory map:"), std::string::npos) << "only -fullminidump copies the memory map";
}

// Where the report goes: the -minidumpdir folder (one separator between it and the name), else the
// save area, else, while the game has no name, the temporary folder.
TEST_F(CrashDumpTest, TheReportGoesToTheFolderAskedForElseTheSaveAreaElseTheTemporaryFolder) {
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        const char* gameName;
        std::string folder;
        bool memoryMap;
    } cases[] = {
        {"folder ending in a separator", {"-minidumpdir", folder_ + "/d/"}, "crashgame", folder_ + "/d/", false},
        {"no folder, save area", {}, "crashgame", folder_ + "/data/crashgame/", false},
        {"no folder, no game name", {}, "", folder_ + "/tmp/", false},
        {"full report", {"-fullminidump", "-minidumpdir", folder_ + "/full"}, "crashgame", folder_ + "/full/", true},
    };
    // Set for all the rows, so the row without a game name shows that the temporary folder is used
    // even when a data folder is available.
    const ScopedVariable data("XDG_DATA_HOME", folder_ + "/data");
    for (const auto& c : cases) {
        const std::string game = WriteCrashGame(c.gameName);
        std::vector<std::string> arguments = {"-game", game, "-headless"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        probe::RunResult run;
        {
            // Set around the child's run only, so it is gone again before the next row writes its
            // game.
            const ScopedVariable temporary("TMPDIR", folder_ + "/tmp");
            // Made before the run so that the report can be written there; on later rows the
            // folder exists already, which create_directories accepts.
            std::filesystem::create_directories(folder_ + "/tmp");
            run = probe::RunRunner(arguments);
        }
        EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.output;
        const std::string path = Find(run.output, "Minidump filepath is (.*)\\.\n");
        EXPECT_EQ(path.substr(0, c.folder.size()), c.folder) << c.what << "\n" << run.output;
        EXPECT_EQ(path.find("//"), std::string::npos) << c.what << ": " << path;
        // No further separator after the expected folder means the report lies directly in it and
        // not in a subfolder.
        EXPECT_EQ(path.find('/', c.folder.size()), std::string::npos) << c.what << ": " << path;
        const std::string report = probe::ReadText(path);
        EXPECT_NE(report.find("Signal 11 (SIGSEGV)\n"), std::string::npos) << c.what;
        EXPECT_EQ(report.find("\nMemory map:\n") != std::string::npos, c.memoryMap) << c.what;
        if (c.memoryMap) {
            // Linux gives this name to the stack's entry in a process's memory map, so finding it
            // shows that a real map follows the heading.
            EXPECT_NE(report.find("[stack]"), std::string::npos) << c.what;
        }
    }
}

TEST_F(CrashDumpTest, AnUncaughtCppExceptionReportsTheTerminateCheckAndExitsWithOne) {
    const std::string game = WriteCrashGame();
    probe::RunResult run;
    {
        // The variable makes the same game throw instead of fault. The inner scope ends right
        // after the run, so no later child inherits it.
        const ScopedVariable thrower("PROBE_CRASH", "throw");
        run = probe::RunRunner({"-game", game, "-headless"});
    }
    EXPECT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The text stops before the source file's name, which is left unchecked.
    EXPECT_NE(run.output.find("Error type 0 at terminate line 0 in "), std::string::npos) << run.output;
}

}  // namespace

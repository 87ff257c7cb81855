/*
 * Runs a one-object game for 90 frames with the profile dump switched on, then checks the header,
 * the counters and the profiled names in the text file it leaves. Time comes from a shared stepped
 * clock that the fixture installs before the game boots and takes out after the test, so the frame
 * count in the dump does not hang on the speed of the machine.
 */
#include "support/GameHarness.h"
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include "runtime/threads/Timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;

constexpr int32_t kRight = 39;

std::atomic<int64_t> s_now{0};
int64_t ReadSteppedClock() { return s_now.load(); }
// Moves the clock forward to the due time and never back. A failed exchange reloads now, so the
// loop ends as soon as another thread has taken the clock to due or past it.
void WaitSteppedClock(int64_t due) {
    int64_t now = s_now.load();
    while (due > now && !s_now.compare_exchange_weak(now, due)) {
    }
}

class ProfileDumpRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_now.store(1000000);
        Timing_SetDevice({ReadSteppedClock, WaitSteppedClock});
    }
    void TearDown() override { Timing_SetDevice({nullptr, nullptr}); }
};

// The probe game with one obj_counter that hears the right arrow key and never ends the game.
std::string WriteCounterGame(const std::string& folder) {
    probe::FixtureChanges changes;
    changes.edit = [](GeneralHeader&, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        ObjectDef counter;
        counter.name = "obj_counter";
        counter.events = {{0, 0, probe::COUNTER_CREATE}, {9, kRight, probe::COUNTER_KEY_PRESS}};
        objects = {counter};
        RoomDef room;
        room.name = "rm_counter";
        room.instances.resize(1);
        rooms = {room};
    };
    const std::string game = folder + "/data.win";
    EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
    return game;
}

TEST_F(ProfileDumpRunTest, DumpNamesTheStepAndTheProbeScriptEverySecond) {
    const std::string folder = probe::MakeTestFolder("profile-dump");
    const std::string dump = folder + "/profile.txt";
    const std::string data = WriteCounterGame(folder);
    harness::Options options(data, "frame 5 hold VK_RIGHT 1");
    options.arguments = {"-profiledump", dump, "1"};
    harness::GameHarness game{options};
    ASSERT_TRUE(game.boot());
    for (int frame = 0; frame < 90; ++frame) {
        // The clock is stepped before each frame. In microseconds, 90 steps add 1500030, which
        // passes the one-second dump interval once and stays short of a second one.
        s_now += 16667;
        ASSERT_EQ(game.run(1), 1) << "frame " << frame;
    }
    std::ifstream in(dump);
    ASSERT_TRUE(in) << dump;
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // A search with rfind from position 0 can match only at the start, so this checks that the
    // dump opens with the full path of the data file.
    EXPECT_EQ(text.rfind(std::filesystem::weakly_canonical(data).string() + " (Win32)\n\n", 0), 0u) << text;
    for (const char* line : {"\nFrame Count:                   61\n", "\nFrame total ms:", "\nAverage frame time(ms):",
                             "\nAverage step time(ms):", "\n\nCALL ", "\n[DoAStep] ", "\novl_Object_obj_counter_KeyPress_39 "}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
}

}  // namespace

/*
 * Starts the runner as a separate process on a small game written to the test's own folder, then
 * judges it from outside by exit code, console output, debug log and a dumped frame.
 * WritePainterGame produces the game file. Environment variables steer the child, which inherits
 * them, so they have to be set before RunRunner is called and removed before another test starts
 * its own runner.
 */
#include "support/ImageCompare.h"
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;

class DisplayRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL's offscreen driver lets the runner open its window on a machine without a display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Done here and not in the tests, because a failed ASSERT leaves the test early and the next
    // runner would then dump a frame too.
    void TearDown() override { unsetenv("RUNNER_DUMP_FRAME"); }

    // A 64 x 48 window (or the size given) over a room of that size, black, with obj_painter (or
    // the object of that name and Draw handler) in it.
    std::string WritePainterGame(int32_t width = 64, int32_t height = 48, const char* name = "obj_painter",
                                 int32_t draw = probe::PAINTER_DRAW) {
        probe::FixtureChanges changes;
        // Captures by copy; the edit replaces the fixture's objects and rooms outright, leaving
        // one object and one room that holds one instance of it.
        changes.edit = [=](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
            header.windowWidth = width;
            header.windowHeight = height;
            ObjectDef painter;
            painter.name = name;
            painter.events = {{8, 0, draw}, {3, 0, probe::PAINTER_STEP}};
            objects = {painter};
            RoomDef room;
            room.name = "rm_painter";
            room.width = width;
            room.height = height;
            room.speed = 1000;
            datafile::RoomInstanceDef instance;
            instance.object = 0;
            room.instances = {instance};
            rooms = {room};
        };
        const std::string game = folder_ + "/data.win";
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
        return game;
    }

    std::string folder_;
};

TEST_F(DisplayRunTest, HeadlessStartUpOpensTheDevice) {
    const std::string game = WritePainterGame();
    const std::string log = folder_ + "/debug.log";
    const probe::RunResult run = probe::RunRunner({"-game", game, "-headless", "-debugoutput", log});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::ifstream file(log);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string missing;
    // The order matters as well as the presence: the device line must come after the start of
    // graphics initialisation.
    EXPECT_TRUE(probe::InOrder(text, {"GR_D3D_Init()\n", "DirectX11: Using hardware device\n"}, &missing))
        << missing << "\n" << text;
}

TEST_F(DisplayRunTest, ADeviceThatCannotBeMadeIsReportedOnTheConsoleAndStopsStartUp) {
    const std::string game = WritePainterGame();
    // Tells the child to fail device creation with this HRESULT; the same code must turn up in its
    // console message, and start-up must stop with exit code 1.
    setenv("PROBE_FAIL_DEVICE", "0x887a0004", 1);
    const probe::RunResult run = probe::RunRunner({"-game", game, "-headless"});
    unsetenv("PROBE_FAIL_DEVICE");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Win32 function failed: HRESULT: 0x887a0004"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Using hardware device"), std::string::npos) << run.output;
}

TEST_F(DisplayRunTest, TheThirdFrameShowsWhatTheDrawHandlerWrote) {
    const std::string game = WritePainterGame();
    const std::string dump = folder_ + "/frame3.png";
    // The value is the frame number, a colon and the file to write, so the third frame goes to
    // frame3.png.
    setenv("RUNNER_DUMP_FRAME", ("3:" + dump).c_str(), 1);
    const probe::RunResult run = probe::RunRunner({"-game", game});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    testimage::Image image;
    // The comparison needs a decoded picture, so a missing or unreadable dump ends the test here
    // and shows the runner's output.
    ASSERT_TRUE(testimage::ReadPng(dump, &image)) << run.output;
    EXPECT_TRUE(testimage::MatchesGolden(image, "probe_painter"));
}

TEST_F(DisplayRunTest, EveryShapeFamilyAndPageEntryDrawsThroughTheDrawHandler) {
    // Uses a larger window and another draw handler than the painter test, and compares against
    // its own golden image.
    const std::string game = WritePainterGame(128, 96, "obj_shapes", probe::SHAPES_DRAW);
    const std::string dump = folder_ + "/frame3.png";
    setenv("RUNNER_DUMP_FRAME", ("3:" + dump).c_str(), 1);
    const probe::RunResult run = probe::RunRunner({"-game", game});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(dump, &image)) << run.output;
    EXPECT_TRUE(testimage::MatchesGolden(image, "probe_shapes", {4, 16}));
}

}  // namespace

/*
 * Writes a small game into a folder of the test's own, runs the runner on it and checks either the
 * text of the start-up or the frame it presented third. SetUp picks the offscreen driver and the
 * folder, WritePainterGame builds data.win there, and ReadThirdFrame runs that file and loads the
 * dumped PNG for comparison with a stored picture. The two start-up tests run headless and read
 * the debug log or the console output instead. Settings reach the runner through environment
 * variables, so they must be set before it starts.
 */
#include "support/ImageCompare.h"
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include "data/files/SavePaths.h"
#include "graphics/images/PngWriter.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;

// Holds the folder that the game file, the logs and the dumped frames of one test share.
// WritePainterGame has to come before ReadThirdFrame, which takes the path it answers.
class DisplayRunTest : public ::testing::Test {
protected:
    // The folder takes the running test's name, so two tests of this fixture do not overwrite each
    // other's data.win or frame3.png.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // A 64 x 48 window (or the size given) over a room of that size, black, with obj_painter (or
    // the object of that name and Draw handler) in it.
    std::string WritePainterGame(int32_t width = 64, int32_t height = 48, const char* name = "obj_painter",
                                 int32_t draw = probe::PAINTER_DRAW,
                                 std::function<void(datafile::DataFileWriter&)> chunks = nullptr) {
        probe::FixtureChanges changes;
        changes.extraChunks = std::move(chunks);
        // Captures by value, but name is a pointer, so the text behind it must live until
        // BuildProbeData has run the edit. The string literals passed here do.
        changes.edit = [=](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
            header.windowWidth = width;
            header.windowHeight = height;
            ObjectDef painter;
            painter.name = name;
            // Each entry is event type, subtype and handler: 8 is Draw and 3 is Step. A caller's
            // draw handler replaces the Draw entry alone; the Step handler stays PAINTER_STEP for
            // every game built here.
            painter.events = {{8, 0, draw}, {3, 0, probe::PAINTER_STEP}};
            // Replaces the whole object list, which puts the painter at index 0, the index the
            // room's instance names below.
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
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method
        // has to answer a string.
        EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
        return game;
    }

    // Runs the game and reads back the frame it presented third; false, with the run's output
    // reported, when there is none.
    bool ReadThirdFrame(const std::string& game, testimage::Image* image) {
        const std::string dump = folder_ + "/frame3.png";
        const probe::RunResult run = probe::RunRunnerDumpingFrame(game, 3, dump);
        // A wrong exit code is reported but does not end the method, so a frame dumped before a
        // bad exit is still read.
        EXPECT_EQ(run.exitCode, 0) << run.output;
        if (testimage::ReadPng(dump, image)) return true;
        ADD_FAILURE() << "no frame was dumped\n" << run.output;
        return false;
    }

    // Without a trailing slash: the paths built from it add their own, and the save prefix gets
    // one too.
    std::string folder_;
};

TEST_F(DisplayRunTest, HeadlessStartUpOpensTheDevice) {
    const std::string game = WritePainterGame();
    const std::string log = folder_ + "/debug.log";
    const probe::RunResult run = probe::RunRunner({"-game", game, "-headless", "-debugoutput", log});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::ifstream file(log);
    // The inner parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string missing;
    // Both lines must be there and in this order: the init call is logged before the device it
    // found.
    EXPECT_TRUE(probe::InOrder(text, {"GR_D3D_Init()\n", "DirectX11: Using hardware device\n"}, &missing))
        << missing << "\n" << text;
}

TEST_F(DisplayRunTest, ADeviceThatCannotBeMadeIsReportedOnTheConsoleAndStopsStartUp) {
    const std::string game = WritePainterGame();
    // Asks for device creation to fail with this HRESULT, which must come back in the message. It
    // is unset right after the run so that later tests in this process start normally.
    setenv("PROBE_FAIL_DEVICE", "0x887a0004", 1);
    const probe::RunResult run = probe::RunRunner({"-game", game, "-headless"});
    unsetenv("PROBE_FAIL_DEVICE");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Win32 function failed: HRESULT: 0x887a0004"), std::string::npos) << run.output;
    // The success line must be missing, which shows that start-up did not carry on to a device
    // after the failure.
    EXPECT_EQ(run.output.find("Using hardware device"), std::string::npos) << run.output;
}

TEST_F(DisplayRunTest, TheThirdFrameShowsWhatTheDrawHandlerWrote) {
    const std::string game = WritePainterGame();
    testimage::Image image;
    ASSERT_TRUE(ReadThirdFrame(game, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "probe_painter"));
}

TEST_F(DisplayRunTest, EveryShapeFamilyAndPageEntryDrawsThroughTheDrawHandler) {
    const std::string game = WritePainterGame(128, 96, "obj_shapes", probe::SHAPES_DRAW);
    testimage::Image image;
    ASSERT_TRUE(ReadThirdFrame(game, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "probe_shapes", {4, 16}));
}

// Page 0 is an embedded 16 x 16 PNG of four quadrants (red, green / blue, yellow); page 1 has no
// image of its own. The turned entry is the page's right half (green over yellow). The embedded-image table names the entries the Draw handler draws and, as the
// fallback, the yellow quadrant: a page that is not loaded borrows the fallback image's texture.
TEST_F(DisplayRunTest, PageEntriesFromTheDataFileDrawThroughTheTextureTable) {
    std::vector<uint8_t> rgba(16 * 16 * 4);
    // Pixel words whose bytes lie in memory as red, green, blue, alpha on a little-endian machine:
    // 0xffff0000 is stored 00 00 ff ff, opaque blue.
    const uint32_t quadrants[4] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xff00ffffu};
    // The integer divisions pick the quadrant: pixel x = 9, y = 12 gives 1 * 2 + 1 = 3, yellow.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) std::memcpy(&rgba[size_t(y * 16 + x) * 4], &quadrants[(y / 8) * 2 + x / 8], 4);
    // The PNG writer is given a bare file name, so the save prefix decides the folder; the file is
    // then read back by its full path.
    SavePaths_SetSavePrefix(folder_ + "/");
    ASSERT_TRUE(write_png_file("page.png", rgba.data(), 16, 16));
    std::ifstream file(folder_ + "/page.png", std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Holds png by reference, which works because the game is built before this test body ends.
    const auto chunks = [&png](datafile::DataFileWriter& writer) {
        const auto rect = [](int16_t x, int16_t y, int16_t width, int16_t height, int16_t page) {
            datafile::PageEntryDef e;
            e.x = x, e.y = y, e.width = e.cropWidth = e.originalWidth = width;
            e.height = e.cropHeight = e.originalHeight = height;
            e.texturePage = page;
            return e;
        };
        // The references come back in the order of the list and are used by index below: whole
        // page, right half, the page without an image, yellow quadrant.
        const std::vector<datafile::Ref> entries = datafile::WriteTexturePageEntries(
            writer, {rect(0, 0, 16, 16, 0), rect(8, 0, 8, 16, 0), rect(0, 0, 16, 16, 1), rect(8, 8, 8, 8, 0)});
        datafile::TexturePageDef embedded, external;
        embedded.image = png;
        // This page states its size but gets no image bytes, which makes it the one that has to
        // borrow the fallback.
        external.width = external.height = 16;
        datafile::WriteTexturePages(writer, {embedded, external});
        datafile::WriteEmbeddedImages(writer, {{"probe_page", entries[0]},
                                               {"probe_half", entries[1]},
                                               {"probe_missing", entries[2]},
                                               {"__fallbacktexture__", entries[3]}});
    };
    const std::string game = WritePainterGame(64, 48, "obj_pages", probe::PAGES_DRAW, chunks);
    testimage::Image image;
    ASSERT_TRUE(ReadThirdFrame(game, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "probe_pages"));
}

}  // namespace

/*
 * Plays touch input into a running game and checks what comes out, as console lines from the tap
 * handlers and as pixels of a dumped frame. Fingers enter as SDL events pushed to the game's
 * window, so they pass through the runner's own message handling and need frames to run before a
 * handler sees them. The virtual key test reads its result from a PNG that the runner writes when
 * an environment variable asks for it.
 */
#include "support/GameHarness.h"
#include "support/ImageCompare.h"
#include "support/RunnerProcess.h"
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"

#include "platform/displaydevice/FrameDump.h"
#include "platform/window/GameWindowNative.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace datafile;

constexpr int32_t kGestureEvent = 13, kGlobalTap = 64;

// A version-2 probe game: one obj_toucher, a 64 x 64 box at (100, 80), with a tap handler and a
// global tap handler, in a room the window shows one to one.
std::string WriteToucherGame() {
    probe::FixtureChanges changes;
    changes.extraChunks = [](DataFileWriter& writer) {
        SpriteDef box;
        box.name = "spr_box";
        box.width = box.height = 64;
        // The box edges are inclusive, so 63 covers all 64 pixels. With the instance at (100, 80)
        // the object spans x 100 to 163 and y 80 to 143, and the tap at (120, 100) falls inside.
        box.bboxRight = box.bboxBottom = 63;
        WriteSprites(writer, {box});
    };
    changes.edit = [](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        header.majorVersion = 2;
        ObjectDef toucher;
        toucher.name = "obj_toucher";
        toucher.sprite = 0;
        toucher.events = {{kGestureEvent, 0, probe::TOUCHER_TAP}, {kGestureEvent, kGlobalTap, probe::TOUCHER_GLOBAL_TAP}};
        objects = {toucher};
        RoomDef room;
        room.name = "rm_touch";
        room.instances.resize(1);
        room.instances[0].x = 100;
        room.instances[0].y = 80;
        rooms = {room};
    };
    const std::string folder = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string game = folder + "/data.win";
    EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
    return game;
}

// A finger on the game window at the client pixel, as the touch screen reports it.
void Finger(uint32_t type, int32_t x, int32_t y) {
    SDL_Window* window = platform::GameWindow_Native();
    ASSERT_NE(window, nullptr);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = 42;
    // SDL gives finger positions as fractions of the window, from 0 to 1. Aiming at the middle of
    // the pixel keeps rounding from landing on its neighbour: x 120 is sent as 120.5 / width,
    // which scales back to 120.5 and cuts down to 120.
    event.tfinger.x = (float(x) + 0.5f) / float(width);
    event.tfinger.y = (float(y) + 0.5f) / float(height);
    event.tfinger.windowID = SDL_GetWindowID(window);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Keeps the lines that start with the tap prefix, in console order, so other output of the game
// does not disturb the comparison.
std::vector<std::string> TapLines(const std::vector<std::string>& console) {
    std::vector<std::string> lines;
    for (const std::string& line : console)
        if (line.rfind("probe: tap ", 0) == 0) lines.push_back(line);
    return lines;
}

TEST(TouchHarnessTest, AFingerTapRunsBothTapHandlersInTheFrameItsReleaseIsSeen) {
    harness::GameHarness game{harness::Options(WriteToucherGame())};
    ASSERT_TRUE(game.boot());
    // Messages are taken after each frame, as the runner's loop takes them: a finger that comes
    // between frames F and F + 1 is seen by frame F + 2.
    EXPECT_EQ(game.run(3), 3);
    // The finger goes down after frame 3 and is seen by frame 5, the second of the next two. It
    // goes up after frame 5, so frame 6 must still print nothing and frame 7 runs the handlers.
    Finger(SDL_FINGERDOWN, 120, 100);
    EXPECT_EQ(game.run(2), 2);
    Finger(SDL_FINGERUP, 120, 100);
    EXPECT_EQ(game.run(1), 1);
    EXPECT_TRUE(TapLines(game.console()).empty()) << "nothing while the finger is seen down";
    EXPECT_EQ(game.run(1), 1);
    std::vector<std::string> taps = TapLines(game.console());
    // Sorted because the order in which the two handlers run is not part of the check.
    std::sort(taps.begin(), taps.end());
    EXPECT_EQ(taps, (std::vector<std::string>{"probe: tap global tapcount=1 rawpos=120,100",
                                              "probe: tap own tapcount=1 rawpos=120,100"}));
    EXPECT_EQ(game.run(10), 10);
    EXPECT_EQ(TapLines(game.console()).size(), 2u) << "one tap, once";
}

// RUNNER_DUMP_FRAME=<n>:<file> for this test only: presents are counted from its start.
struct DumpRequest {
    // The variable has to be set before the restart, which begins the count of presents again. The
    // destructor clears it in the same order, so a later test does not inherit the request.
    explicit DumpRequest(const std::string& value) {
        setenv("RUNNER_DUMP_FRAME", value.c_str(), 1);
        platform::FrameDump_Restart();
    }
    ~DumpRequest() {
        unsetenv("RUNNER_DUMP_FRAME");
        platform::FrameDump_Restart();
    }
};

TEST(TouchHarnessTest, AShownVirtualKeyIsAWhiteRectangleOverTheFrame) {
    const std::string game_file = WriteToucherGame();
    const std::string dump = (std::filesystem::path(game_file).parent_path() / "virtual_key.png").string();
    harness::GameHarness game{harness::Options(game_file)};
    ASSERT_TRUE(game.boot());
    const double key = game.call("virtual_key_add", {harness::Value::Of(300), harness::Value::Of(200),
                                                     harness::Value::Of(120), harness::Value::Of(60),
                                                     harness::Value::Of(65)})
                           .Number();
    ASSERT_EQ(key, 1);
    game.call("virtual_key_show", {harness::Value::Of(key)});
    {
        // Three frames run while the request lives, one more than needed for the second present to
        // be written.
        const DumpRequest request("2:" + dump);
        EXPECT_EQ(game.run(3), 3);
    }
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(dump, &image)) << dump;
    // The key starts at (300, 200) and measures 120 x 60, so it covers x 300 to 419 and y 200 to
    // 259. Column 299 and row 260 are the first pixels outside it.
    EXPECT_EQ(image.At(360, 230), 0xFFFFFFFFu) << "inside the key";
    EXPECT_EQ(image.At(300, 200), 0xFFFFFFFFu) << "its top-left corner";
    EXPECT_NE(image.At(299, 230), 0xFFFFFFFFu) << "left of it";
    EXPECT_NE(image.At(360, 260), 0xFFFFFFFFu) << "below it";
}

}  // namespace

// The game's opening as a player meets it, and what every room start prepares and every room end
// tidies, under the real game data.
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include "graphics/cameras/CameraManager.h"
#include "media/VideoPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using harness::Value;

constexpr int kStudioLogoRoom = 190, kPublisherRoom = 191, kIntroRoom = 135, kMainMenuRoom = 2;
constexpr int kIntroCutscene = 352, kMainMenuScreen = 340;

class RoomFlow {
public:
    explicit RoomFlow(harness::Options options) : game(std::move(options)) {}

    double Manager(const char* name) { return game.var(int(game.global("manager").Number()), name).Number(); }
    double Global(const char* name) { return game.global(name).Number(); }
    Value Call(const char* name, std::initializer_list<Value> args = {}) { return game.call(name, args); }
    bool Playing(int sound) { return Call("audio_is_playing", {Value::Of(sound)}).Number() != 0; }
    double Logo(const char* object, const char* name) { return game.var(game.instances(object).at(0), name).Number(); }
    long Logged(const std::string& line) { return std::count(game.console().begin(), game.console().end(), line); }

    harness::GameHarness game;
};

TEST(RoomFlowTest, TheOpeningPlaysLogosIntroAndMainMenuWithoutInput) {
    RoomFlow flow{harness::Options(GAME_DATA)};
    ASSERT_TRUE(flow.game.boot());
    ASSERT_EQ(flow.game.run(1), 1);
    ASSERT_EQ(flow.game.room(), kStudioLogoRoom) << "the first frame leaves the boot room";
    EXPECT_EQ(flow.Manager("game_state_current"), 3);

    // The studio logo's fade, tick by tick: black, in, held, out, black.
    const struct {
        int tick;
        double alpha;
    } kFade[] = {{1, 0}, {30, 0}, {31, 0.02}, {80, 1}, {149, 1}, {150, 0.98}, {199, 0}, {209, 0}};
    int tick = 0;
    for (const auto& step : kFade) {
        flow.game.run(step.tick - tick);
        tick = step.tick;
        ASSERT_EQ(flow.game.room(), kStudioLogoRoom) << tick;
        EXPECT_NEAR(flow.Logo("obj_logo_zorbitstudios", "logo_alpha"), step.alpha, 1e-9) << "tick " << tick;
    }
    flow.game.run(1);
    ASSERT_EQ(flow.game.room(), kPublisherRoom) << "the room changes in tick 210";
    EXPECT_EQ(flow.Manager("game_state_current"), 4);

    // No video ships: the publisher's screen is black for its 3.5 s and then leads on.
    flow.game.run(209);
    EXPECT_EQ(flow.game.room(), kPublisherRoom);
    flow.game.run(1);
    ASSERT_EQ(flow.game.room(), kIntroRoom);
    EXPECT_EQ(flow.Manager("game_state_current"), 5);
    EXPECT_TRUE(flow.Playing(35));

    const int intro = flow.game.instances(kIntroCutscene).at(0);
    ASSERT_TRUE(flow.game.run_until([&] { return flow.game.var(intro, "done").Number() != 0; }, 60));
    EXPECT_EQ(flow.game.var(intro, "image_speed").Number(), 0) << "the frame is held";
    // The step of the Animation End's frame counts first; the 151st counted step leaves the room.
    EXPECT_EQ(flow.Manager("video_timer"), 1);
    int held = 0;
    while (flow.game.room() == kIntroRoom && held < 400) held += flow.game.run(1);
    EXPECT_EQ(held, 150);
    ASSERT_EQ(flow.game.room(), kMainMenuRoom);
    EXPECT_EQ(flow.Manager("game_state_current"), 0);
    EXPECT_EQ(flow.game.instances(kMainMenuScreen).size(), 1u);
    EXPECT_TRUE(flow.Playing(11));
    EXPECT_FALSE(flow.Playing(35));
}

// Each screen entered on frame 2, so that its first tick, frame 3, sees Space go down.
TEST(RoomFlowTest, SpacePressedOnTheFirstTickSkipsEachScreen) {
    const struct {
        int screen, next;
    } kScreens[] = {{kStudioLogoRoom, kPublisherRoom}, {kPublisherRoom, kIntroRoom}, {kIntroRoom, kMainMenuRoom}};
    for (const auto& c : kScreens) {
        RoomFlow flow{harness::Options(GAME_DATA, "frame 3 press VK_SPACE\n")};
        ASSERT_TRUE(flow.game.boot());
        flow.game.run(1);
        flow.game.goto_room(c.screen);
        flow.game.run(1);
        ASSERT_EQ(flow.game.room(), c.screen);
        flow.game.run(1);
        EXPECT_EQ(flow.game.room(), c.next) << c.screen;
    }
}

TEST(RoomFlowTest, SpaceHeldFromTheRoomBeforeDoesNotSkip) {
    RoomFlow flow{harness::Options(GAME_DATA, "frame 1 hold VK_SPACE 10\n")};
    ASSERT_TRUE(flow.game.boot());
    flow.game.run(10);
    EXPECT_EQ(flow.game.room(), kStudioLogoRoom);
}

class RoomStartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        flow_ = new RoomFlow(harness::Options(GAME_DATA));
        ASSERT_TRUE(flow_->game.boot());
    }
    static void TearDownTestSuite() {
        delete flow_;
        flow_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(flow_, nullptr); }

    static void Enter(int room) {
        flow_->game.goto_room(room);
        flow_->game.run(1);
        ASSERT_EQ(flow_->game.room(), room);
    }

    static RoomFlow* flow_;
};

RoomFlow* RoomStartTest::flow_ = nullptr;

TEST_F(RoomStartTest, ALevelRoomIsRecognisedAndPrepared) {
    Enter(18);
    RoomFlow& f = *flow_;
    EXPECT_EQ(f.Manager("current_world"), 0);
    EXPECT_EQ(f.Manager("current_level"), 0);
    EXPECT_EQ(f.Manager("game_state_current"), 1);
    EXPECT_NE(f.Global("walls"), -1);
    EXPECT_EQ(f.Global("is_hub"), 0);
    EXPECT_TRUE(f.Playing(13));

    const Value layers = f.game.var(int(f.Global("manager")), "view_specific_layers");
    EXPECT_EQ(f.Call("array_length", {layers}).Number(), 7);
    const double camera = f.Manager("camera");
    for (int view = 0; view < 7; ++view) {
        EXPECT_EQ(f.Call("view_get_camera", {Value::Of(view)}).Number(), camera) << view;
        EXPECT_NE(f.Call("view_get_visible", {Value::Of(view)}).Number(), 0) << view;
    }
    // The walls are drawn in view 3's pass only: the room itself no longer shows their layer, which
    // view 3 lists among its own.
    const Value walls = f.Call("layer_get_id", {Value::Of("Tiles")});
    EXPECT_EQ(f.Call("layer_get_visible", {walls}).Number(), 0);
    const Value view3 = f.Call("array_get", {layers, Value::Of(3)});
    bool listed = false;
    for (int i = 0; i < f.Call("array_length", {view3}).Number(); ++i) {
        listed |= f.Call("array_get", {view3, Value::Of(i)}).Number() == walls.Number();
    }
    EXPECT_TRUE(listed);
    for (const int object : {182, 261, 194, 78, 251}) EXPECT_FALSE(f.game.instances(object).empty()) << object;
    EXPECT_EQ(f.Global("freeze_time"), 1) << "time is frozen after the room's start";
    f.game.run(1);
    EXPECT_EQ(f.Global("freeze_time"), 0) << "the first step released it";
}

TEST_F(RoomStartTest, AnUncataloguedRoomIsLoggedOnceAndTheHubIsKnown) {
    const long before = flow_->Logged("Room was not in level list!");
    Enter(26);
    EXPECT_EQ(flow_->Logged("Room was not in level list!"), before + 1);
    EXPECT_EQ(flow_->Manager("current_level"), -1);
    EXPECT_EQ(flow_->Manager("ambient_val"), 170);

    Enter(138);
    RoomFlow& f = *flow_;
    EXPECT_EQ(f.Global("is_hub"), 1);
    EXPECT_EQ(f.Manager("current_level"), 138);
    const Value backgrounds = f.game.var(int(f.Global("manager")), "backgrounds");
    EXPECT_EQ(f.Call("array_get", {f.Call("array_get", {backgrounds, Value::Of(0)}), Value::Of(0)}).Number(), 351);
}

TEST_F(RoomStartTest, HalfGravityHoldsOnlyInARoomWithItsMarker) {
    RoomFlow& f = *flow_;
    const Value marker = f.Call("instance_create_depth", {Value::Of(0), Value::Of(0), Value::Of(0), Value::Of(183)});
    f.Call("variable_instance_set", {marker, Value::Of("persistent"), Value::Of(1)});
    Enter(27);
    EXPECT_EQ(f.Global("grav"), 0.5);
    EXPECT_EQ(f.Global("vspd_max"), 0.5);
    f.Call("instance_destroy", {marker});
    Enter(18);
    EXPECT_EQ(f.Global("grav"), 1);
    EXPECT_EQ(f.Global("vspd_max"), 1);
}

TEST_F(RoomStartTest, PauseStopsTheCountersAndHaltingStopsOnlyTheGameplay) {
    Enter(18);
    RoomFlow& f = *flow_;
    const auto set = [&](const char* name, double value) {
        f.Call("variable_global_set", {Value::Of(name), Value::Of(value)});
    };
    set("pause", 1);
    const double tick = f.Global("game_tick"), level = f.Global("level_tick");
    f.game.run(3);
    EXPECT_EQ(f.Global("game_tick"), tick);
    EXPECT_EQ(f.Global("level_tick"), level);
    set("pause", 0);
    set("nomove", 1);
    f.game.run(3);
    EXPECT_EQ(f.Global("game_tick"), tick + 3);
    EXPECT_EQ(f.Global("level_tick"), level + 3);
    set("nomove", 0);
}

int LiveCameras() {
    int live = 0;
    for (int32_t slot = 0; slot < g_CameraManager.capacity; ++slot) live += g_CameraManager.cameras[slot] != nullptr;
    return live;
}

// Room end frees the surfaces of views 0-4 and the manager's camera, which the next room start
// makes anew: the number of cameras stays as it was, room after room.
TEST_F(RoomStartTest, RoomEndFreesTheViewSurfacesAndTheCamera) {
    RoomFlow& f = *flow_;
    Enter(18);
    const int cameras = LiveCameras();
    std::vector<Value> surfaces;
    for (int view = 0; view < 6; ++view) {
        surfaces.push_back(f.Call("surface_create", {Value::Of(16), Value::Of(16)}));
        f.Call("view_set_surface_id", {Value::Of(view), surfaces.back()});
    }
    Enter(27);
    for (int view = 0; view < 5; ++view) {
        EXPECT_EQ(f.Call("surface_exists", {surfaces[view]}).Number(), 0) << view;
    }
    EXPECT_NE(f.Call("surface_exists", {surfaces[5]}).Number(), 0) << "view 5's surface is not the manager's to free";
    f.Call("surface_free", {surfaces[5]});
    EXPECT_EQ(LiveCameras(), cameras);
    Enter(18);
    EXPECT_EQ(LiveCameras(), cameras);
}

// Drawn frames, checked by eye once: the studio logo fully shown, and the intro's last frame held.
TEST(RoomFlowDrawTest, TheStudioLogoAndTheIntrosLastFrame) {
    harness::GameHarness game{
        harness::Options(GAME_DATA, {}, {{"settings.ini", "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\n"}})};
    ASSERT_TRUE(game.boot());
    const auto capture = [&](const char* golden) {
        const std::string name = std::string(golden) + ".png";
        game.call("screen_save", {Value::Of(name)});
        testimage::Image image;
        ASSERT_TRUE(testimage::ReadPng(game.saveArea() + name, &image));
        EXPECT_TRUE(testimage::MatchesGolden(image, golden));
    };
    game.run(101);
    ASSERT_EQ(game.room(), kStudioLogoRoom);
    capture("game_logo_studio");

    game.goto_room(kIntroRoom);
    game.run(1);
    const int intro = game.instances(kIntroCutscene).at(0);
    ASSERT_TRUE(game.run_until([&] { return game.var(intro, "done").Number() != 0; }, 60));
    game.run(1);
    capture("game_intro_last_frame");
}

// The publisher's screen draws the intro video that ships beside the game's data, through the
// project's decoder. The video's clock stands at its start, so that however slowly the game steps
// here the video neither moves on nor ends: its first frame is drawn once the decoder delivers it.
// The frame is checked by eye once (written to the save area) and here for the video filling the
// window to its corners.
TEST(RoomFlowDrawTest, ThePublisherScreenShowsTheIntroVideo) {
    struct Decoder {
        Decoder() {
            setenv("RUNNER_VIDEO_DECODER", VIDEO_DECODER_PATH, 1);
            Video_SetClockSource([]() -> int64_t { return 0; });
        }
        ~Decoder() {
            Video_SetClockSource(nullptr);
            unsetenv("RUNNER_VIDEO_DECODER");
        }
    } decoder;
    harness::GameHarness game{
        harness::Options(GAME_DATA, {}, {{"settings.ini", "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\n"}})};
    ASSERT_TRUE(game.boot());
    game.run(1);
    game.goto_room(kPublisherRoom);
    game.run(1);
    ASSERT_EQ(game.room(), kPublisherRoom);
    const int logo = game.instances("obj_logo_qb").at(0);
    // The logo is held fully shown while the decoder starts, however long that takes here.
    const auto hold = [&] {
        game.call("variable_instance_set", {Value::Of(logo), Value::Of("timer"), Value::Of(100)});
        game.call("variable_instance_set", {Value::Of(logo), Value::Of("logo_alpha"), Value::Of(1)});
    };
    // A frame has come once the video's centre is no longer the empty frame's black.
    const auto delivered = [&] {
        const Value frame = game.call("video_draw");
        if (game.call("array_get", {frame, Value::Of(0)}).Number() != 0) return false;
        const Value surface = game.call("array_get", {frame, Value::Of(1)});
        return (int64_t(game.call("surface_getpixel", {surface, Value::Of(160), Value::Of(120)}).Number()) &
                0xFFFFFF) != 0;
    };
    bool shown = false;
    for (int tries = 0; tries < 1000 && !shown; ++tries) {
        hold();
        game.run(1);
        shown = delivered();
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(shown) << "no video frame after 1,000 frames";
    hold();
    game.run(1);
    game.call("screen_save", {Value::Of("publisher_video.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(game.saveArea() + "publisher_video.png", &image));
    // 1920 x 1080 at 4/3 fills the 2560 x 1440 surface, and so the 640 x 360 window, to its corners:
    // each corner of the window shows the frame's own corner.
    const Value surface = game.call("array_get", {game.call("video_draw"), Value::Of(1)});
    EXPECT_EQ(game.call("surface_get_width", {surface}).Number(), 1920);
    EXPECT_EQ(game.call("surface_get_height", {surface}).Number(), 1080);
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{639u, 0u}, std::pair{0u, 359u}, std::pair{639u, 359u}}) {
        const auto frame = uint32_t(game.call("surface_getpixel", {surface, Value::Of(x * 3), Value::Of(y * 3)}).Number());
        EXPECT_NE(frame & 0xFFFFFFu, 0u) << x << "," << y;
        EXPECT_EQ(image.At(x, y) & 0xFFFFFFu, frame & 0xFFFFFFu) << x << "," << y;
    }
    game.call("video_close");
}

}  // namespace

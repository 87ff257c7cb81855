// The camera as a player meets it in room 34, a level of 1280 x 720 seen through a view of
// 640 x 360: it follows the player, stays inside camera zones and the room, zooms, shakes and
// decays, snaps to whole pixels, and pans by hand in camera mode.
#include "game/PlayerRoom.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kRoom = 34, kCam = 251, kZone = 389;
constexpr double kHalfWidth = 320, kHalfHeight = 180, kRoomWidth = 1280, kRoomHeight = 720;

// Room 34 after its first tick, with its camera.
struct CameraRoom : Level {
    explicit CameraRoom(const std::string& input = {}) : Level(input, kRoom) {
        const std::vector<int> cams = game.instances(kCam);
        if (cams.size() == 1) cam = cams[0];
    }
    bool Ready() const { return entered && id != 0 && cam != 0; }
    double Cam(const char* name) const { return PlayerRoom::Get(cam, name); }
    void SetCam(const char* name, double value) { Set(cam, name, value); }
    double Global(const char* name) const { return game.global(name).Number(); }
    // One tick of the camera alone, without the rest of the frame.
    void Update() { CallAs(cam, "event_user", {Num(3)}); }
    // Keeps the player where it is put: nothing moves it while only the camera updates.
    void PlacePlayer(double x, double y) {
        Set(id, "x", x);
        Set(id, "y", y);
    }
    int Zone(double x, double y, double width, double height) {
        const int zone = Create(x, y, kZone, "Main");
        Set(zone, "image_xscale", width / 16);
        Set(zone, "image_yscale", height / 16);
        return zone;
    }

    int cam = 0;
};

TEST(CameraTest, WalkingRightScrollsTheViewAfterThePlayer) {
    CameraRoom room("frame 3 hold D 400\nframe 410 press C\nframe 415 hold VK_RIGHT 120\n");
    ASSERT_TRUE(room.Ready());
    EXPECT_LT(room.Get("x"), 100) << "the player starts at the lower left";
    EXPECT_EQ(room.Global("cam_x_corner"), 0);
    EXPECT_EQ(room.Global("cam_y_corner"), kRoomHeight - 2 * kHalfHeight);

    // Frames 4 to 402 with D held: the camera eases a tenth of the way to the player each tick,
    // kept inside the room, on whole pixels.
    bool passed = false;
    for (int frame = 4; frame <= 402; ++frame) {
        SCOPED_TRACE(frame);
        const double before = room.Cam("_x");
        room.game.run(1);
        const double player = room.Get("x");
        passed = passed || player > kHalfWidth;
        const double goal = std::clamp(player, kHalfWidth, kRoomWidth - kHalfWidth);
        ASSERT_NEAR(room.Cam("_x"), before + (goal - before) * 0.1, 1e-9);
        const double corner = room.Global("cam_x_corner");
        ASSERT_EQ(corner, std::floor(room.Cam("_x")) - kHalfWidth);
        ASSERT_GE(corner, 0);
        ASSERT_LE(corner, kRoomWidth - 2 * kHalfWidth);
        ASSERT_EQ(room.Global("cam_x_bg"), corner) << "unzoomed";
        ASSERT_EQ(room.Global("cam_y_corner"), kRoomHeight - 2 * kHalfHeight);
        ASSERT_EQ(room.Global("cam_y_bg"), room.Global("cam_y_corner"));
    }
    EXPECT_TRUE(passed);
    EXPECT_GT(room.Global("cam_x_corner"), 0);
    EXPECT_LT(room.Global("cam_x_corner"), room.Get("x") - kHalfWidth) << "the camera lags behind";

    // The frame just presented: the view has scrolled with the player and shows the floor.
    room.game.call("screen_save", {Value::Of("camera_room_34.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(room.game.saveArea() + "camera_room_34.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_34_scrolled"));

    // Camera mode: the arrows move the camera 5 pixels a tick, inside the room, and no shake
    // moves it or decays.
    room.game.run(410 - 402);
    ASSERT_EQ(room.Get("camera_mode"), 1);
    room.SetCam("screenshake_x", 4);
    double x = room.Cam("x");
    for (int frame = 411; frame <= 540; ++frame) {
        SCOPED_TRACE(frame);
        room.game.run(1);
        const bool held = frame >= 415 && frame < 535;
        const double moved = held ? std::min(x + 5, kRoomWidth - kHalfWidth) : x;
        ASSERT_EQ(room.Cam("x"), moved);
        x = moved;
    }
    EXPECT_EQ(x, kRoomWidth - kHalfWidth);
    EXPECT_EQ(room.Global("cam_x_corner"), kRoomWidth - 2 * kHalfWidth);
    EXPECT_EQ(room.Cam("screenshake_x"), 4);
}

// Camera zones made by the test, and where the camera then stands (smoothing off, zoom 1).
TEST(CameraTest, ZonesBoundTheCamera) {
    CameraRoom room;
    ASSERT_TRUE(room.Ready());
    room.SetCam("smoothing", 0);
    const struct {
        const char* what;
        double playerX, playerY;
        std::vector<std::vector<double>> zones;  // x, y, width, height, in creation order
        double x, y;
        int campoint;  // the zone whose values the campoint globals take
    } kCases[] = {
        {"no zone: the room bounds it", 1200, 100, {}, kRoomWidth - kHalfWidth, kHalfHeight, -1},
        {"a target inside a zone is kept within it", 900, 400, {{0, 0, 960, 720}}, 960 - kHalfWidth, 400, 0},
        {"outside every zone the first zone bounds it", 1000, 300, {{0, 0, 800, 720}, {1100, 0, 180, 720}},
         800 - kHalfWidth, 300, 0},
        {"the zone under the target wins over the first", 1150, 300, {{0, 0, 800, 720}, {1100, 0, 180, 360}},
         kRoomWidth - kHalfWidth, 360 - kHalfHeight, 1},
        {"a zone narrower than the view: its right bound", 200, 300, {{100, 0, 320, 720}}, 420 - kHalfWidth, 300, 0},
        {"a zone beyond the room: the room's edges", 10, 10, {{-160, -160, 1600, 1040}}, kHalfWidth, kHalfHeight, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<int> zones;
        for (const auto& z : c.zones) zones.push_back(room.Zone(z[0], z[1], z[2], z[3]));
        room.PlacePlayer(c.playerX, c.playerY);
        room.Update();
        EXPECT_EQ(room.Cam("x"), c.x);
        EXPECT_EQ(room.Cam("y"), c.y);
        EXPECT_EQ(room.Global("cam_x_corner"), c.x - kHalfWidth);
        EXPECT_EQ(room.Global("cam_y_corner"), c.y - kHalfHeight);
        if (c.campoint >= 0) {
            const auto& z = c.zones[size_t(c.campoint)];
            EXPECT_EQ(room.Global("campoint_x"), z[0]);
            EXPECT_EQ(room.Global("campoint_y"), z[1]);
            EXPECT_EQ(room.Global("campoint_width"), z[2]);
            EXPECT_EQ(room.Global("campoint_height"), z[3]);
        }
        for (const int zone : zones) room.Call("instance_destroy", {PlayerRoom::Num(zone)});
    }
}

TEST(CameraTest, ZoomApproachesItsTargetAndJumpsTheLastHundredth) {
    CameraRoom room;
    ASSERT_TRUE(room.Ready());
    room.SetCam("smoothing", 0);
    room.PlacePlayer(640, 360);
    room.Call("scr_cam_zoom", {PlayerRoom::Num(0.5), PlayerRoom::Num(0.1)});
    room.Update();
    EXPECT_NEAR(room.Cam("zoom_current"), 0.95, 1e-12);
    EXPECT_EQ(room.Global("zoom"), room.Cam("zoom_current"));
    // The corner follows the zoomed size; the background corner does not.
    EXPECT_NEAR(room.Global("cam_x_corner"), 640 - kHalfWidth * 0.95, 1e-9);
    EXPECT_NEAR(room.Global("cam_y_corner"), 360 - kHalfHeight * 0.95, 1e-9);
    EXPECT_EQ(room.Global("cam_x_bg"), 640 - kHalfWidth);
    EXPECT_EQ(room.Global("cam_y_bg"), 360 - kHalfHeight);
    room.Update();
    EXPECT_NEAR(room.Cam("zoom_current"), 0.905, 1e-12);
    // 0.5 + 0.5 x 0.9^n comes within 0.01 of 0.5 at n = 38.
    for (int n = 3; n <= 37; ++n) room.Update();
    EXPECT_GT(room.Cam("zoom_current"), 0.51);
    room.Update();
    EXPECT_EQ(room.Cam("zoom_current"), 0.5);
    EXPECT_EQ(room.Global("zoom"), 0.5);
}

TEST(CameraTest, ShakeTakesTheStrongerAmplitudeAndDecays) {
    CameraRoom room;
    ASSERT_TRUE(room.Ready());
    room.SetCam("smoothing", 0);
    room.PlacePlayer(640, 360);
    room.Call("scr_set_screenshake", {PlayerRoom::Num(4), PlayerRoom::Num(0)});
    room.Call("scr_set_screenshake", {PlayerRoom::Num(2), PlayerRoom::Num(3)});
    EXPECT_EQ(room.Cam("screenshake_x"), 4);
    EXPECT_EQ(room.Cam("screenshake_y"), 3);

    // Each tick's offset uses the amplitude before that tick's decay.
    room.SetCam("screenshake_x", 1);
    room.SetCam("screenshake_y", 0);
    const double kDecay[] = {0.8, 0.64, 0.512, 0.4096, 0.32768, 0.262144, 0.2097152, 0, 0};
    double amplitude = 1;
    for (const double expected : kDecay) {
        SCOPED_TRACE(expected);
        const double tick = room.Global("game_tick");
        room.Update();
        EXPECT_DOUBLE_EQ(room.Cam("_x"), 640 + std::sin(tick) * amplitude);
        EXPECT_EQ(room.Cam("_y"), 360);
        EXPECT_DOUBLE_EQ(room.Cam("screenshake_x"), expected);
        amplitude = expected;
    }

    // With the shake setting at 0 the camera stands still, and the amplitudes still decay.
    room.SetGlobal("screenshake_value", 0);
    room.Call("scr_set_screenshake", {PlayerRoom::Num(8), PlayerRoom::Num(8)});
    for (int tick = 0; tick < 3; ++tick) {
        room.SetGlobal("game_tick", 7 + tick);
        room.Update();
        EXPECT_EQ(room.Cam("x"), 640);
        EXPECT_EQ(room.Cam("y"), 360);
    }
    EXPECT_DOUBLE_EQ(room.Cam("screenshake_x"), 8 * 0.8 * 0.8 * 0.8);
    EXPECT_DOUBLE_EQ(room.Cam("screenshake_y"), 8 * 0.8 * 0.8 * 0.8);
}

TEST(CameraTest, ThePositionSnapsDownToWholePixels) {
    CameraRoom room;
    ASSERT_TRUE(room.Ready());
    // No easing and no shake: the smoothed position stays as set.
    room.SetCam("lerpspeed", 0);
    const struct {
        double smoothed, snapped;
    } kCases[] = {{100.7, 100}, {-0.5, -1}, {333, 333}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.smoothed);
        room.SetCam("_x", c.smoothed);
        room.Update();
        EXPECT_EQ(room.Cam("x"), c.snapped);
        EXPECT_EQ(room.Global("cam_x_center"), c.snapped);
        EXPECT_EQ(room.Global("cam_x_corner"), c.snapped - kHalfWidth);
    }
}

// A camera made while no player exists: its globals stay 0 and only the zoom moves; a player made
// afterwards becomes its target at once.
TEST(CameraTest, ACameraWithoutAPlayerWaitsForOne) {
    CameraRoom room;
    ASSERT_TRUE(room.Ready());
    room.Call("instance_destroy", {PlayerRoom::Num(room.id)});
    room.Call("instance_destroy", {PlayerRoom::Num(room.cam)});
    room.cam = room.Create(0, 0, kCam, "Main");
    EXPECT_EQ(room.Global("cam"), room.cam);
    const char* const kGlobals[] = {"cam_x_center", "cam_y_center", "cam_x_corner", "cam_y_corner", "cam_x_bg",
                                    "cam_y_bg",     "zoom",         "cam_x_offset", "cam_y_offset"};
    EXPECT_EQ(room.Call("variable_instance_exists", {PlayerRoom::Num(room.cam), PlayerRoom::Text("_x")}).Number(), 0);
    room.Call("scr_cam_zoom", {PlayerRoom::Num(0.5), PlayerRoom::Num(0.1)});
    room.game.run(2);
    EXPECT_NEAR(room.Cam("zoom_current"), 0.905, 1e-12);
    for (const char* name : kGlobals) EXPECT_EQ(room.Global(name), 0) << name;
    EXPECT_EQ(room.Cam("x"), 0);

    room.SetCam("smoothing", 1);
    room.id = room.Create(700, 500);
    room.Call("scr_cam_zoom", {PlayerRoom::Num(1), PlayerRoom::Num(1)});
    room.Update();
    EXPECT_EQ(room.Cam("_x"), 700);
    EXPECT_EQ(room.Cam("_y"), 500);
    EXPECT_EQ(room.Global("cam_x_corner"), 700 - kHalfWidth);
    EXPECT_FALSE(room.game.printed_error());
}

TEST(CameraTest, TheOffsetMovesTheTargetBeforeTheRoomBoundsIt) {
    CameraRoom room;
    ASSERT_TRUE(room.Ready());
    room.SetCam("smoothing", 0);
    room.PlacePlayer(640, 360);
    room.Call("scr_cam_offset", {PlayerRoom::Num(-100), PlayerRoom::Num(400)});
    room.Update();
    EXPECT_EQ(room.Cam("x"), 540);
    EXPECT_EQ(room.Cam("y"), kRoomHeight - kHalfHeight);
}

}  // namespace

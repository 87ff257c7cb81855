/*
 * Checks how window points become room points and back through view ports, the letterbox of the
 * application surface, rotation and cameras, and how a display is picked for a rectangle. No
 * window is created: the tests write the window size, surface size, room and ports straight into
 * the global state, call a conversion and compare it with a worked number. Because that state
 * outlives a test, TearDown puts it back to its defaults.
 */
#include "core/datafile/GameData.h"
#include "core/frame/Window.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/variables/RunnerGlobals.h"
#include "graphics/cameras/Camera.h"
#include "graphics/cameras/CameraManager.h"
#include "input/InputHooks.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "input/ViewPorts.h"

#include <gtest/gtest.h>

namespace {

// A window of 800 x 600 showing a room of 1600 x 1200; views are set up per test.
class ViewPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        IO_ViewPortsReset();
        Window_State.clientWidth = 800;
        Window_State.clientHeight = 600;
        // The surface has the size of the window, so the step between them has scale 1 and no bars
        // unless a test changes one of the two.
        g_ApplicationSurface.width = 800;
        g_ApplicationSurface.height = 600;
        room_.width = 1600;
        room_.height = 1200;
        Run_Room = &room_;
    }
    void TearDown() override {
        // Run_Room points at a member of this fixture, so it has to be cleared before the fixture
        // is destroyed.
        Run_Room = nullptr;
        IO_ViewPortsReset();
        Window_State = WindowState();
        g_ApplicationSurface = ApplicationSurfaceState();
        g_GameData = GameDataState();
    }

    // View n shows the room rectangle in the port rectangle of the window.
    void View(int32_t n, float vx, float vy, float vw, float vh, float px, float py, float pw, float ph, float angle = 0) {
        room_.views[n].visible = true;
        // The helper takes the view rectangle first and the port second, while IO_ViewPortSet
        // wants the port first. The last -1 stands for no camera; the camera test passes an id
        // there.
        IO_ViewPortSet(n, px, py, pw, ph, vx, vy, vw, vh, angle, -1, -1);
    }

    static std::pair<int32_t, int32_t> ToRoom(int32_t x, int32_t y) {
        // No test expects -999, so an output that the conversion leaves unwritten shows up as a
        // mismatch.
        int32_t rx = -999, ry = -999;
        IO_WindowToRoom(x, y, &rx, &ry);
        return {rx, ry};
    }

    CRoom room_;
};

using Point = std::pair<int32_t, int32_t>;

TEST_F(ViewPortsTest, WithoutViewsTheWindowIsScaledToTheRoom) {
    // The room is twice the window in both directions: 400 * 1600 / 800 = 800 and 300 * 1200 / 600
    // = 600.
    EXPECT_EQ(ToRoom(400, 300), Point(800, 600));
    Run_Room = nullptr;
    EXPECT_EQ(ToRoom(400, 300), Point(400, 300)) << "no room: the window position itself";
}

TEST_F(ViewPortsTest, OverlappingPortsMapThroughTheHigherViewAndOutsideThroughTheLowest) {
    View(0, 0, 0, 400, 300, 0, 0, 400, 300);
    // Port 1 covers x 200 to 600 and y 150 to 450, so it overlaps port 0 from (200, 150) to (400,
    // 300). For (300, 200) view 1 gives 1000 + 100 * 200 / 400 = 1050 and 1000 + 50 * 150 / 300 =
    // 1025.
    View(1, 1000, 1000, 200, 150, 200, 150, 400, 300);
    EXPECT_EQ(ToRoom(100, 100), Point(100, 100)) << "only view 0 holds it";
    EXPECT_EQ(ToRoom(300, 200), Point(1050, 1025)) << "both hold it: view 1 wins, at half scale";
    EXPECT_EQ(ToRoom(700, 550), Point(700, 550)) << "none holds it: the lowest view's conversion";

    IO_Init();
    IO_Update();
    // The move stays pending until the next IO_Update, so the position is read after that update.
    IO_OnMouseMove(300, 200);
    IO_Update();
    EXPECT_EQ(Point(IO_GetMouseX(0), IO_GetMouseY(0)), Point(1050, 1025)) << "the mouse goes through the views";
    EXPECT_EQ(Point(IO_WindowViewMouseX(0), IO_WindowViewMouseY(0)), Point(300, 200)) << "through view 0 alone";
    EXPECT_EQ(IO_WindowViewMouseX(2), 0) << "a port not in use gives 0";
    IO_Shutdown();

    room_.views[1].surfaceId = 3;
    EXPECT_EQ(ToRoom(300, 200), Point(300, 200)) << "a view drawn to a surface is no candidate";
    room_.views[1].surfaceId = -1;
    room_.views[1].visible = false;
    // A hidden view is no candidate either, which leaves view 0. The search itself answers -1 for
    // a point outside the ports; the fallback to the lowest view belongs to IO_WindowToRoom.
    EXPECT_EQ(IO_FindPortAtWindowPoint(300, 200), 0);
    EXPECT_EQ(IO_FindPortAtWindowPoint(700, 550), -1);
    // Hiding view 1 did not release its port, so the count stays at 2 until the port is cleared.
    EXPECT_EQ(IO_ViewPortsInUse(), 2);
    IO_ViewPortClear(1);
    IO_ViewPortClear(1);
    EXPECT_EQ(IO_ViewPortsInUse(), 1) << "clearing twice counts once";
}

TEST_F(ViewPortsTest, TheLetterboxLeavesANegativeRoomPositionAtTheWindowEdge) {
    g_GameData.infoFlags = HEADER_FLAG_KEEP_ASPECT;
    g_ApplicationSurface.width = 400;  // 4:3 in a 1000 x 600 window: 100-pixel bars left and right
    g_ApplicationSurface.height = 300;
    Window_State.clientWidth = 1000;
    int32_t x1, y1, x2, y2;
    // The surface fits at the smaller of 1000 / 400 = 2.5 and 600 / 300 = 2. That makes it 800 x
    // 600 and leaves (1000 - 800) / 2 = 100 pixels on either side.
    IO_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
    EXPECT_EQ((std::array<int32_t, 4>{x1, y1, x2, y2}), (std::array<int32_t, 4>{100, 0, 900, 600}));

    View(0, 0, 0, 400, 300, 0, 0, 400, 300);
    EXPECT_EQ(ToRoom(0, 0).first, -50) << "half the bar, at the surface's half scale";
    // The bar comes off first, then the scale: (500 - 100) / 2 = 200 and 300 / 2 = 150.
    EXPECT_EQ(ToRoom(500, 300), Point(200, 150));
    Run_Room = nullptr;
    EXPECT_EQ(ToRoom(0, 0), Point(-100, 0)) << "no room: the window position less the letterbox";

    g_ApplicationSurface.drawingEnabled = false;
    EXPECT_EQ(ToRoom(0, 0), Point(0, 0)) << "no letterbox without the surface";
}

TEST_F(ViewPortsTest, RotatedViewsConvertBothWays) {
    View(0, 100, 100, 200, 200, 0, 0, 400, 400, 90);
    Window_State.clientWidth = Window_State.clientHeight = 400;
    g_ApplicationSurface.width = g_ApplicationSurface.height = 400;
    int32_t wx, wy, rx, ry;
    // Without the angle the point would land on (300, 100), as (250 - 100) * 2 = 300 and (150 -
    // 100) * 2 = 100. The way back has to undo the same turn.
    IO_RoomToWindowThroughPort(0, 250, 150, &wx, &wy);
    IO_WindowToRoomThroughPort(0, wx, wy, &rx, &ry);
    EXPECT_EQ(Point(rx, ry), Point(250, 150));
    EXPECT_NE(Point(wx, wy), Point(300, 100)) << "the angle turned the point";

    rx = ry = 7;
    IO_WindowToRoomThroughPort(5, 10, 10, &rx, &ry);
    IO_WindowToRoomThroughPort(40, 10, 10, &rx, &ry);
    EXPECT_EQ(Point(rx, ry), Point(7, 7)) << "an unused or missing port writes nothing";
    // In this direction an unused port does write its outputs: they receive the rounded input
    // instead of keeping their old values.
    IO_RoomToWindowThroughPort(5, 2.5f, 3.5f, &wx, &wy);
    EXPECT_EQ(Point(wx, wy), Point(2, 4)) << "the input rounded half to even";
}

// With the camera model a port converts through its camera: the room point under the window point
// moves with the camera, both ways; a port whose camera is gone gives the surface point.
TEST_F(ViewPortsTest, CameraModelPortsConvertThroughTheirCamera) {
    // Switches the conversions to the camera model; TearDown resets it with the rest of
    // g_GameData.
    g_GameData.version2 = true;
    CCamera* camera = g_CameraManager.CreateCamera();
    ASSERT_NE(camera, nullptr);
    const int32_t id = camera->id;
    camera->x = 100;
    camera->y = 50;
    camera->width = 400;
    camera->height = 300;
    camera->dirty = true;  // rebuilt when the conversion first reads it
    room_.views[0].visible = true;
    // The view rectangle given here starts at (0, 0) and the camera at (100, 50), so the result
    // tells which of them was used: 100 + 200 / 2 = 200 and 50 + 300 / 2 = 200.
    IO_ViewPortSet(0, 0, 0, 800, 600, 0, 0, 400, 300, 0, -1, id);
    EXPECT_EQ(ToRoom(200, 300), Point(200, 200)) << "half scale, from the camera's corner";
    int32_t wx = -1, wy = -1;
    IO_RoomToWindowThroughPort(0, 200, 200, &wx, &wy);
    EXPECT_EQ(Point(wx, wy), Point(200, 300));

    camera->x = 300;
    // The test writes the camera's fields directly, so it has to mark the camera for rebuilding
    // itself.
    camera->dirty = true;
    EXPECT_EQ(ToRoom(200, 300), Point(400, 200)) << "the camera moved right";

    // The port keeps the id of the destroyed camera, so the lookup finds nothing. The camera
    // pointer must not be used from here on.
    g_CameraManager.DestroyCamera(id);
    EXPECT_EQ(ToRoom(200, 300), Point(200, 300)) << "no camera: the surface point";
    IO_RoomToWindowThroughPort(0, 200.4f, 7.6f, &wx, &wy);
    EXPECT_EQ(Point(wx, wy), Point(200, 8)) << "no camera: the rounded input";
}

TEST_F(ViewPortsTest, ZeroSizedWindowsAndHugeViewsStayDefined) {
    Window_State.clientWidth = Window_State.clientHeight = 0;
    EXPECT_EQ(ToRoom(10, 20), Point(10, 20)) << "nothing to scale by";
    // The view's left edge plus its width exceeds the largest float, about 3.4e38. The call just
    // has to return; its result is not checked.
    View(0, 3e38f, 0, 3e38f, 100, 0, 0, 1, 1);
    (void)ToRoom(10, 20);
}

TEST_F(ViewPortsTest, TheBestDisplayIsTheLargestOverlapElseTheNearest) {
    // Two displays side by side, 8 doubles each: the visible part (unused here), then left, top,
    // right, bottom.
    const double displays[16] = {0, 0, 0, 0, 0, 0, 1920, 1080, 0, 0, 0, 0, 1920, 0, 3840, 1080};
    struct Case {
        const char* name;
        double x, y, w, h;
        bool nearest;
        int32_t expected;
    };
    // In the first case x runs from 1800 to 2200, with 120 pixels on the first display and 280 on
    // the second. In the third it runs from 1720 to 2120, 200 on each, and the lower index wins.
    // With no overlap the answer is -1 unless the nearest display is allowed.
    const Case cases[] = {
        {"mostly on the second", 1800, 100, 400, 300, false, 1},
        {"mostly on the first", 1700, 100, 300, 300, false, 0},
        {"equal parts go to the first", 1720, 0, 400, 300, false, 0},
        {"off every display", 5000, 100, 100, 100, false, -1},
        {"off every display, nearest allowed", 5000, 100, 100, 100, true, 1},
        {"above the first", 100, -900, 100, 100, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Display_FindBestRect(c.x, c.y, c.w, c.h, 2, displays, c.nearest), c.expected) << c.name;
}

}  // namespace

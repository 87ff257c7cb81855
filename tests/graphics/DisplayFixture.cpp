/*
 * Runs each display test against a device on an offscreen window, with the display's host services
 * routed to static fields. SetUp starts video, then the window, the host table and the device;
 * TearDown takes device, window and video down in the opposite order before restoring the saved
 * globals. The host points into s_core, so a test changes those values by plain assignment.
 */
#include "DisplayFixture.h"

#include "graphics/device/DeviceStateBlock.h"
#include "graphics/textures/TextureTable.h"
#include "platform/window/GameWindow.h"
#include "platform/displaydevice/DisplayDevice.h"

#include <cstdlib>

using namespace platform;

// Static because the host callbacks capture nothing; SetUp resets them, since they outlive each
// test.
DisplayTest::Core DisplayTest::s_core;
std::vector<int64_t> DisplayTest::s_sleeps;
std::vector<std::string> DisplayTest::s_reports;
int32_t DisplayTest::s_clientWidth, DisplayTest::s_clientHeight;

void DisplayTest::SetUp() {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_TRUE(Video_Start(true));
    ASSERT_TRUE(GameWindow_Create({0, 0, kWidth, kHeight, false, WindowMode::Windowed}));
    DisplayDevice_SetDebugChecks(true);
    s_core = {};
    s_sleeps.clear();
    s_reports.clear();
    s_clientWidth = kWidth;
    s_clientHeight = kHeight;
    g_Display = DisplayState{};
    savedHost_ = g_DisplayHost;
    savedModeWord_ = g_DeviceState.modeWord;
    g_DisplayHost = DisplayHost{};
    DisplayHost& host = g_DisplayHost;
    host.resetCountdown = &s_core.countdown;
    host.focus = &s_core.focus;
    host.verticalSync = &s_core.verticalSync;
    host.vsyncFallback = &s_core.vsyncFallback;
    host.refreshRate = &s_core.refreshRate;
    host.targetRate = &s_core.targetRate;
    host.vblanksPerFrame = &s_core.vblanksPerFrame;
    host.timingMethod = &s_core.timingMethod;
    host.messageBox = [](const char* text) { s_reports.emplace_back(text); };
    host.sleep = [](int64_t microseconds, bool) { s_sleeps.push_back(microseconds); };
    // Read at each call, so a test can change the size before a reset.
    host.clientSize = [](int32_t* width, int32_t* height) {
        *width = s_clientWidth;
        *height = s_clientHeight;
        return true;
    };
    g_DeviceState.modeWord = 2;
    ASSERT_TRUE(GR_D3D_Init(kWidth, kHeight, 0));
}

void DisplayTest::TearDown() {
    GR_D3D_Terminate();
    GR_Texture_Free_All();
    // Clears an injected failure that no present has met.
    DisplayDevice_InjectLoss(S_OK, S_OK);
    DisplayDevice_FailCreation(S_OK);
    // The clock may be a local of the finished test body.
    DisplayDevice_SetRefreshClock(nullptr);
    GameWindow_Destroy();
    Video_Stop();
    g_DisplayHost = savedHost_;
    g_DeviceState.modeWord = savedModeWord_;
}

testimage::Image DisplayTest::BackBuffer() {
    testimage::Image image;
    // ASSERT_TRUE cannot be used in a function returning a value.
    EXPECT_TRUE(SwapChain_ReadBackBuffer(g_Display.swapChain, &image.rgba, &image.width, &image.height));
    return image;
}

uint64_t DisplayTest::Draws() const { return DisplayDevice_GetDrawCounters().draws; }

// Corners run in Z order, giving triangles 0-1-2 and 1-2-3; x from 8 to 40 fills pixels 8 to 39.
void DisplayTest::Rectangle(float x0, float y0, float x1, float y1, uint32_t colour) {
    auto* v = reinterpret_cast<VertexColour*>(
        GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_STRIP, nullptr, VERTEX_FORMAT_COLOUR, 4));
    v[0] = {x0, y0, 0, colour};
    v[1] = {x1, y0, 0, colour};
    v[2] = {x0, y1, 0, colour};
    v[3] = {x1, y1, 0, colour};
}

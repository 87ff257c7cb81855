/*
 * Wires the display device to the window and the frame loop by filling g_DisplayHost with pointers
 * to their variables and functions. Because the display gets addresses, it sees later changes to
 * those values without being connected again, and what it writes through them reaches the owner.
 * The room views connect their own host afterwards.
 */
#include "core/services/Graphics.h"

#include "core/datafile/GameData.h"
#include "core/frame/FrameLoop.h"
#include "core/frame/TimingSleep.h"
#include "core/frame/Window.h"
#include "core/rooms/RoomViews.h"
#include "graphics/device/DeviceStateBlock.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "platform/window/GameWindow.h"

namespace {

bool ClientSize(int32_t* width, int32_t* height) {
    // Without a window the outputs stay untouched, so the caller must test the answer before using
    // them.
    if (!Window_State.exists) return false;
    *width = Window_State.clientWidth;
    *height = Window_State.clientHeight;
    return true;
}

bool MonitorSize(int32_t* width, int32_t* height) {
    platform::ScreenRect rect{};
    if (!platform::Display_GetPrimaryBounds(&rect)) return false;
    *width = rect.width;
    *height = rect.height;
    return true;
}

// The display reads and drives these; each stays owned by the window or the frame loop.
void ConnectHost() {
    DisplayHost& host = g_DisplayHost;
    host.resetCountdown = &Window_State.resetCountdown;
    host.focus = &Window_State.focus;
    host.verticalSync = &Run_FrameClock.verticalSync;
    host.vsyncFallback = &Run_FrameClock.sleepTimingFallback;
    host.refreshRate = &Run_FrameClock.displayRefreshRate;
    host.targetRate = &FrameTargetRate;
    host.vblanksPerFrame = &SwapInterval;
    host.timingMethod = &TimingMethod;
    host.pumpMessages = [] { Run_PumpMessages(); };
    host.messageBox = Win32_MessageBoxTopmost;
    host.runIdleTasks = Run_RunQueuedTasks;
    host.sleep = Timing_SleepMicroseconds;
    host.clientSize = ClientSize;
    host.monitorSize = MonitorSize;
    host.setWindowSize = Window_SetClientSize;
    host.placeWindow = Window_Place;
    host.setWindowStyle = Window_ApplyStyle;
    host.keepOnDisplay = Window_KeepOnDisplay;
    host.freeSurfaces = GR_Surface_Free_All;
    // This one is a copied value, not a pointer: version2 must hold its final value before the
    // display is connected.
    g_DeviceState.modeWord = g_GameData.version2 ? 2 : 1;
}

}  // namespace

void Runner_ConnectDisplay() {
    ConnectHost();
    RoomViews_ConnectHost();
}

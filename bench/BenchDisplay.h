#pragma once

#include "graphics/device/Display.h"
#include "platform/window/GameWindow.h"

#include <epoxy/gl.h>

#include <cstdlib>

// Opens the display device once per benchmark program, on an offscreen window of the given size;
// false when no device can be had.
inline bool Bench_StartDisplay(int32_t width, int32_t height) {
    static int32_t s_width, s_height;
    s_width = width;
    s_height = height;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    using namespace platform;
    if (!Video_Start(true) || !GameWindow_Create({0, 0, width, height, false, WindowMode::Windowed})) return false;
    g_DisplayHost.clientSize = [](int32_t* w, int32_t* h) {
        *w = s_width;
        *h = s_height;
        return true;
    };
    return GR_D3D_Init(width, height, 0);
}

// Waits until the device has done every command given so far, so that what one benchmark leaves
// queued for the software rasteriser is not paid by the next, and a timed frame is a finished one.
inline void Bench_FinishDevice() {
    if (g_Display.device) glFinish();
}

#pragma once

#include <cstdint>

// The application surface: the surface every frame is drawn into before it goes on the window.
struct ApplicationSurfaceState {
    static constexpr int32_t NONE = int32_t(0xfeeedead);
    int32_t id = NONE;
    int32_t width = -1;   // what its size getters answer; the size the frame makes it at
    int32_t height = -1;
    int32_t pendingWidth = -1;  // asked for by surface_resize, applied by the frame drawing
    int32_t pendingHeight = -1;
    bool resizePending = false;
    bool drawingEnabled = true;  // application_surface_enable: the frame draws into the surface
    bool inUse = true;           // whether the previous frame drew into it
    bool drawToWindow = true;    // application_surface_draw_enable: the frame puts it on the window
    // The size kept while the surface is off, which it takes again when turned on.
    int32_t savedWidth = -1, savedHeight = -1;
};

extern ApplicationSurfaceState g_ApplicationSurface;

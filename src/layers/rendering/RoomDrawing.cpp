#include "layers/rendering/RoomDrawing.h"

#include "core/datafile/GameData.h"
#include "core/frame/Window.h"
#include "core/rooms/DeferredChanges.h"
#include "debug/profiling/Profiler.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/rooms/RoomViews.h"
#include "core/variables/RunnerGlobals.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/cameras/Camera.h"
#include "graphics/cameras/CameraManager.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/Display.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/surfaces/GuiTransform.h"
#include "graphics/surfaces/SurfaceDraw.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "input/InputState.h"
#include "layers/rendering/LayerRendering.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Double.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

namespace {

constexpr int32_t kDrawEvent = 8;
constexpr int32_t kPreDraw = 76;
constexpr int32_t kDrawBegin = 72;
constexpr int32_t kDrawEnd = 73;
constexpr int32_t kPostDraw = 77;
constexpr int32_t kGuiPasses[] = {74, 64, 75};  // draw GUI begin, draw GUI, draw GUI end

constexpr uint32_t kClearColour = 1;
constexpr uint32_t kClearDepthStencil = 2;
// The smallest extent the views give the application surface, either way.
constexpr int32_t kSmallestViewExtent = 8;

// True while the GUI events draw; the surface stack reads it through the view host.
bool s_guiDrawing = false;
// The frame of the cursor sprite; advances once per drawn frame.
int32_t s_cursorFrame = 0;

void ClearToWindowColour() { GR_Draw_Clear(0xff000000u | Window_GetColour()); }

// The view area: through the default camera for newer-format games, else the screen view.
void SetViewArea(float x, float y, float width, float height) {
    if (g_GameData.version2) {
        GR_Set_Target_View(x, y, width, height, 0);
        return;
    }
    GR_Set_Screen_View(x, y, width, height, 0);
    GR_Set_Visible_Bounds(x, y, width, height, 0);
}

void WholeWindow(int32_t width, int32_t height) {
    GR_Set_Viewport_Region(0, 0, width, height);
    SetViewArea(0, 0, float(width), float(height));
}

// Makes the application surface when it is asked for (taking back the size it had when turned
// off), applies a pending resize, and frees it when it is not. True when the frame draws into it.
bool KeepApplicationSurface(int32_t windowWidth, int32_t windowHeight) {
    ApplicationSurfaceState& app = g_ApplicationSurface;
    if (!app.drawingEnabled) {
        app.width = windowWidth;
        app.height = windowHeight;
        if (GR_Surface_Exists(app.id)) GR_Surface_Free(app.id, true);
        app.id = ApplicationSurfaceState::NONE;
        app.inUse = false;
        return false;
    }
    if (!app.inUse && app.savedWidth > 0 && app.savedHeight > 0) {
        app.width = app.savedWidth;
        app.height = app.savedHeight;
    }
    app.inUse = true;
    if (!GR_Surface_Exists(app.id)) {
        const int32_t width = app.width > 0 ? app.width : windowWidth;
        const int32_t height = app.height > 0 ? app.height : windowHeight;
        const int32_t id = width > 0 && height > 0 ? GR_Surface_Create(width, height, -1, SURFACE_RGBA8) : -1;
        app.id = id >= 0 ? id : ApplicationSurfaceState::NONE;
        if (id < 0) return false;
        app.width = width;
        app.height = height;
    }
    if (app.resizePending) {
        app.resizePending = false;
        GR_Surface_Resize(app.id, app.pendingWidth, app.pendingHeight);
    }
    return GR_Surface_Exists(app.id);
}

}  // namespace

void Draw_ResizeApplicationSurface() {
    const CRoom* room = Run_Room;
    if (!room) return;
    int32_t width = room->width, height = room->height;
    if (room->enableViews) {
        width = height = kSmallestViewExtent;
        for (const RoomView& view : room->views) {
            if (!view.visible) continue;
            width = std::max(width, view.portX + view.portW);
            height = std::max(height, view.portY + view.portH);
        }
    }
    width = std::clamp(width, 1, SURFACE_MAX_SIDE);
    height = std::clamp(height, 1, SURFACE_MAX_SIDE);
    ApplicationSurfaceState& app = g_ApplicationSurface;
    if (width == app.width && height == app.height) return;
    GR_Set_Screen_Size(width, height);
    app.width = width;
    app.height = height;
    // A surface already made takes the size at the next frame's drawing, as a resize asks.
    if (GR_Surface_Exists(app.id)) {
        app.pendingWidth = width;
        app.pendingHeight = height;
        app.resizePending = true;
    }
}

namespace {

// A visible view: into its own surface, or into its port on the current target; through its camera
// with the camera's scripts around it, or through its view rectangle in older-format games.
void DrawRoomView(int32_t index, const RoomView& view) {
    const bool version2 = g_GameData.version2;
    CCamera* camera = version2 ? g_CameraManager.GetCamera(view.camera) : nullptr;
    bool intoSurface = false;
    if (view.surfaceId != -1 && GR_Surface_Exists(view.surfaceId)) {
        GR_VertexBuilder_Flush();
        if (version2) g_CameraManager.active = camera;
        intoSurface = GR_Surface_Set_Target(0, view.surfaceId);
    }
    if (intoSurface) {
        GR_Set_Viewport_Region(0, 0, GR_Surface_Get_Width(view.surfaceId), GR_Surface_Get_Height(view.surfaceId));
    } else {
        // A port partly off the target is drawn as it is: the device clips it.
        GR_Set_Viewport_Region(Double_TruncToInt32(view.portX * g_PortScaleX),
                               Double_TruncToInt32(view.portY * g_PortScaleY),
                               Double_TruncToInt32(view.portW * g_PortScaleX),
                               Double_TruncToInt32(view.portH * g_PortScaleY));
    }
    if (version2) {
        // A view whose camera is gone draws with the view and projection left as they were.
        g_CameraManager.active = camera;
        if (camera) {
            camera->BeginScript();
            camera->Apply();
        }
    } else {
        GR_Set_Screen_View(view.viewX, view.viewY, view.viewW, view.viewH, view.angle);
        GR_Set_Visible_Bounds(view.viewX, view.viewY, view.viewW, view.viewH, view.angle);
    }
    g_GameState.viewCurrent = index;
    Draw_View(g_VisibleBounds);
    if (version2) {
        g_CameraManager.active = camera;
        if (camera) camera->EndScript();
        g_CameraManager.active = nullptr;
    }
    if (intoSurface) GR_Surface_Reset_Target();
}

// Without views the room is drawn once, whole, over the target.
void DrawWholeRoom(const CRoom* room, int32_t targetWidth, int32_t targetHeight) {
    g_GameState.viewCurrent = 0;
    GR_Set_Viewport_Region(0, 0, targetWidth, targetHeight);
    if (!g_GameData.version2) {
        SetViewArea(0, 0, float(room->width), float(room->height));
        Draw_View(g_VisibleBounds);
        return;
    }
    CCamera* camera = Camera_DefaultOrInternal();
    Camera_SetViewRect(0, 0, float(room->width), float(room->height), 0, camera);
    g_CameraManager.active = camera;
    camera->BeginScript();
    camera->Apply();
    Draw_View(g_VisibleBounds);
    camera->EndScript();
    g_CameraManager.active = nullptr;
}

void DrawViews(const CRoom* room, int32_t targetWidth, int32_t targetHeight) {
    if (!room->enableViews) {
        DrawWholeRoom(room, targetWidth, targetHeight);
        return;
    }
    if (room->clearBeforeViews) ClearToWindowColour();
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        g_GameState.viewCurrent = i;
        if (room->views[i].visible) DrawRoomView(i, room->views[i]);
    }
    GR_VertexBuilder_Flush();
}

// The surface goes on the window with no game shader: the shader selected stays selected for the
// GUI that follows.
void ApplicationSurfaceToWindow(int32_t windowWidth, int32_t windowHeight) {
    Shader* const selected = g_ShaderState.pending;
    Shader_SetCurrent(-1);
    GR_Surface_Draw_Application(g_ApplicationSurface.id, 0, 0, float(windowWidth), float(windowHeight),
                                g_Display.keepAspect, true);
    if (selected) Shader_SetCurrent(selected->index);
}

// The cursor sprite over everything, one unit per window pixel from the top-left corner.
void DrawCursor(int32_t windowWidth, int32_t windowHeight) {
    const CSprite* sprite = Sprite_Get(g_GameState.cursorSprite);
    if (!sprite) return;
    float view[16];
    GR_Matrix_Identity(view);
    view[12] = -float(windowWidth) / 2;
    view[13] = -float(windowHeight) / 2;
    view[14] = 16000.0f;
    GR_D3D_Set_Matrices(nullptr, view, nullptr);
    const uint8_t noCull = GR_NoCull;
    GR_NoCull = 1;
    sprite->Draw(float(s_cursorFrame), float(IO_State.mouse.x[0]), float(IO_State.mouse.y[0]), 1, 1, 0, 0xFFFFFF, 1);
    GR_VertexBuilder_Flush();
    GR_NoCull = noCull;
}

}  // namespace

const bool* Draw_GuiDrawingFlag() { return &s_guiDrawing; }

void Draw_View(const VisibleBounds& view) {
    ProfilerScope profiled(PROFILER_INTERNAL, PROFILE_DRAW_THE_ROOM);
    g_VisibleBounds = view;
    GR_Set_View_Dirty();
    const CRoom* room = Run_Room;
    if (room && (room->clearDisplay || room->showColour)) {
        GR_VertexBuilder_Flush();
        GR_D3D_Clear(0xff000000u | (room->colour & 0xFFFFFF), 1.0f, 0,
                     kClearDepthStencil | (room->showColour ? kClearColour : 0));
    }
    Draw_EventByLayer(view, kDrawEvent, kDrawBegin);
    Run_ApplyDeferredChanges();
    Draw_Layers();
    Run_ApplyDeferredChanges();
    Draw_EventByLayer(view, kDrawEvent, kDrawEnd);
    Run_ApplyDeferredChanges();
}

void Draw_PreDrawEvent() {
    WholeWindow(GR_Window_Get_Width(), GR_Window_Get_Height());
    Draw_EventByLayer(g_VisibleBounds, kDrawEvent, kPreDraw);
}

void Draw_Screen() {
    ProfilerScope profiled(PROFILER_INTERNAL, PROFILE_DRAW_ROOM);
    const int32_t windowWidth = GR_Window_Get_Width(), windowHeight = GR_Window_Get_Height();
    const bool intoSurface = KeepApplicationSurface(windowWidth, windowHeight);
    WholeWindow(windowWidth, windowHeight);
    g_PortScaleX = g_PortScaleY = 1;

    // Pre-draw draws on the window. A room that clears the display clears it before the first
    // pre-draw handler, else before the views; with the surface that clear waits for the window.
    const bool clearDisplay = Run_Room && Run_Room->clearDisplay;
    const bool cleared = Draw_EventByLayerWithClear(g_VisibleBounds, kDrawEvent, kPreDraw, clearDisplay);
    bool clearLater = false;
    if (clearDisplay && !cleared) {
        if (intoSurface) {
            clearLater = true;
        } else {
            ClearToWindowColour();
        }
    }

    const bool pushed = intoSurface && GR_Surface_Set_Target(0, g_ApplicationSurface.id);
    View_UpdateAll();
    if (Run_Room) {
        DrawViews(Run_Room, pushed ? g_ApplicationSurface.width : windowWidth,
                  pushed ? g_ApplicationSurface.height : windowHeight);
    }
    if (pushed) GR_Surface_Reset_Target();

    WholeWindow(windowWidth, windowHeight);
    const float portScaleX = g_PortScaleX, portScaleY = g_PortScaleY;
    g_PortScaleX = g_PortScaleY = 1;
    if (clearLater) ClearToWindowColour();
    Draw_EventByLayer(g_VisibleBounds, kDrawEvent, kPostDraw);
    Run_ApplyDeferredChanges();

    if (GR_Surface_Stack_Depth() != 0) {
        Error_Report("Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
        // What the scripts left pushed is taken off, so that the next frame starts balanced.
        while (GR_Surface_Stack_Depth() > 0 && GR_Surface_Reset_Target()) {
        }
        g_GameState.viewCurrent = 0;
        return;
    }
    g_PortScaleX = portScaleX;
    g_PortScaleY = portScaleY;
    if (g_GameData.version2) Graphics_SetDrawDepth(0);
    if (pushed && g_ApplicationSurface.drawToWindow) ApplicationSurfaceToWindow(windowWidth, windowHeight);

    s_guiDrawing = true;
    GR_Reset_GUI_Projection();
    for (int32_t subtype : kGuiPasses) {
        Draw_EventByLayer(g_VisibleBounds, kDrawEvent, subtype);
        Run_ApplyDeferredChanges();
    }
    s_guiDrawing = false;

    DrawCursor(windowWidth, windowHeight);
    ++s_cursorFrame;
    g_GameState.viewCurrent = 0;
}

#include "core/services/Layers.h"

#include "core/datafile/GameData.h"
#include "core/objects/EventDispatch.h"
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
#include "graphics/surfaces/SurfaceDraw.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/textures/TextureBuiltins.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Double.h"

namespace {

constexpr int32_t kDrawEvent = 8;

// Subtypes of the draw event, by the pass of the frame that runs them.
constexpr int32_t kPreDraw = 76;
constexpr int32_t kViewPasses[] = {72, 0, 73};  // draw begin, draw, draw end
constexpr int32_t kPostDraw = 77;
constexpr int32_t kGuiPasses[] = {74, 64, 75};  // draw GUI begin, draw GUI, draw GUI end

// True while the GUI events draw; the surface stack reads it through the view host.
bool s_guiDrawing = false;

void Dispatch(int32_t subtype) { Event_DispatchPass(kDrawEvent, subtype); }

// Makes the application surface when drawing into it is on (at its requested size, else the
// window's), applies a pending resize, and frees it when drawing into it is off. True when the
// frame draws into it.
bool KeepApplicationSurface() {
    ApplicationSurfaceState& app = g_ApplicationSurface;
    if (!app.drawingEnabled) {
        if (GR_Surface_Exists(app.id)) GR_Surface_Free(app.id, true);
        app.id = ApplicationSurfaceState::NONE;
        return false;
    }
    if (!GR_Surface_Exists(app.id)) {
        const int32_t width = app.width > 0 ? app.width : GR_Window_Get_Width();
        const int32_t height = app.height > 0 ? app.height : GR_Window_Get_Height();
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

void RunViewPasses(int32_t view) {
    g_GameState.viewCurrent = view;
    for (int32_t subtype : kViewPasses) Dispatch(subtype);
    g_GameState.viewCurrent = 0;
}

// One visible view: into its own surface or into its port scaled onto the application surface,
// through its camera with the camera's begin and end scripts around the view's draw events.
void DrawView(int32_t index, const RoomView& view) {
    const bool intoSurface = view.surfaceId != -1 && GR_Surface_Exists(view.surfaceId) &&
                             GR_Surface_Set_Target(0, view.surfaceId);
    if (intoSurface) {
        GR_Set_Viewport_Region(0, 0, GR_Surface_Get_Width(view.surfaceId), GR_Surface_Get_Height(view.surfaceId));
    } else {
        GR_Set_Viewport_Region(Double_TruncToInt32(view.portX * g_PortScaleX),
                               Double_TruncToInt32(view.portY * g_PortScaleY),
                               Double_TruncToInt32(view.portW * g_PortScaleX),
                               Double_TruncToInt32(view.portH * g_PortScaleY));
    }
    CCamera* camera = g_GameData.version2 ? g_CameraManager.GetCamera(view.camera) : nullptr;
    if (camera) {
        g_CameraManager.active = camera;
        camera->BeginScript();
        camera->Apply();
    } else if (g_GameData.version2) {
        GR_Set_Target_View(view.viewX, view.viewY, view.viewW, view.viewH, view.angle);
    } else {
        GR_Set_Screen_View(view.viewX, view.viewY, view.viewW, view.viewH, view.angle);
        GR_Set_Visible_Bounds(view.viewX, view.viewY, view.viewW, view.viewH, view.angle);
    }
    RunViewPasses(index);
    if (camera) camera->EndScript();
    g_CameraManager.active = nullptr;
    if (intoSurface) GR_Surface_Reset_Target();
}

void DrawRoom(CRoom* room) {
    if (room->showColour) GR_D3D_Clear(0xff000000u | (room->colour & 0xffffff), 1.0f, 0, 1);
    if (room->enableViews) {
        for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
            if (room->views[i].visible) DrawView(i, room->views[i]);
        }
        return;
    }
    GR_Set_Target_View(0, 0, float(room->width), float(room->height), 0);
    CCamera* camera = Camera_DefaultOrInternal();
    camera->BeginScript();
    RunViewPasses(0);
    camera->EndScript();
    g_CameraManager.active = nullptr;
}

}  // namespace

bool Sequence_Prepare() { return true; }

const bool* Draw_GuiDrawingFlag() { return &s_guiDrawing; }

void Draw_Screen() {
    const int32_t windowWidth = GR_Window_Get_Width(), windowHeight = GR_Window_Get_Height();
    const bool intoApplicationSurface = KeepApplicationSurface();
    View_UpdateAll();
    GR_Set_Viewport_Region(0, 0, windowWidth, windowHeight);
    GR_Set_Target_View(0, 0, float(windowWidth), float(windowHeight), 0);
    Dispatch(kPreDraw);
    const bool pushed = intoApplicationSurface && GR_Surface_Set_Target(0, g_ApplicationSurface.id);
    if (Run_Room) {
        DrawRoom(Run_Room);
    } else {
        RunViewPasses(0);
    }
    if (pushed) GR_Surface_Reset_Target();
    Dispatch(kPostDraw);
    if (GR_Surface_Stack_Depth() != 0) {
        Error_Report("Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
        // What the scripts left pushed is taken off, so that the next frame starts balanced.
        while (GR_Surface_Stack_Depth() > 0 && GR_Surface_Reset_Target()) {
        }
        return;
    }
    if (pushed) {
        GR_Surface_Draw_Application(g_ApplicationSurface.id, 0, 0, float(windowWidth), float(windowHeight),
                                    (g_GameData.infoFlags & HEADER_FLAG_KEEP_ASPECT) != 0, true);
    }
    s_guiDrawing = true;
    GR_Reset_GUI_Projection();
    for (int32_t subtype : kGuiPasses) Dispatch(subtype);
    s_guiDrawing = false;
}

namespace {
constexpr const char* kMissingTileSet = "Trying to get texture from non-existing background.";
}  // namespace

void tileset_get_uvs(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    if (!Background_Exists(index)) {
        Error_Report("%s", kMissingTileSet);
        return;
    }
    Texture_GetUVs(result, Background_Get(index)->GetTexture());
}

void tileset_get_texture(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    if (!Background_Exists(index)) {
        Error_Report("%s", kMissingTileSet);
        return;
    }
    Value_Free(&result);
    result.v64 = Background_Get(index)->GetTexture();
    result.flags = 0;
    result.kind = VALUE_PTR;
}

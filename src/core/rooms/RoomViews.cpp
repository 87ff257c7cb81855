/*
 * Gives each room view a camera and works out every frame what the views show. Newer-format games
 * get template cameras for the table rooms, and a room being entered replaces them with clones;
 * older-format games have no cameras here, and the view rectangle itself follows an instance.
 * View_UpdateAll then copies the visible views to the port table and derives the port scale. A set
 * of hooks lets camera code read the running room.
 */
#include "core/rooms/RoomViews.h"

#include "core/datafile/GameData.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "core/variables/RunnerGlobals.h"
#include "graphics/cameras/Camera.h"
#include "graphics/cameras/CameraManager.h"
#include "graphics/cameras/ViewHost.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/surfaces/SurfacePixels.h"
#include "graphics/vertexbuffers/VertexBuffer.h"
#include "input/ViewPorts.h"
#include "layers/rendering/RoomDrawing.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"

#include <algorithm>
#include <cmath>

namespace {

bool RoomSize(int32_t* width, int32_t* height) {
    if (!Run_Room) return false;
    *width = Run_Room->width;
    *height = Run_Room->height;
    return true;
}

// The caller's array must have space for ROOM_VIEW_COUNT ids; it is left untouched when no room is
// running.
bool RoomViewCameras(int32_t* cameras) {
    if (!Run_Room) return false;
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) cameras[i] = Run_Room->views[i].camera;
    return true;
}

// One axis of an older-format view following its target, as cameras follow theirs.
float FollowAxis(float position, float size, int32_t border, int32_t speed, float point, int32_t roomSize) {
    float next = position;
    // Borders that meet or overlap leave no free zone, so the view centres on the point. Otherwise
    // it moves just enough: position 0, size 640, border 100 and point 600 give 600 + 100 - 640 =
    // 60.
    if (2 * border >= size) {
        next = point - size / 2;
    } else if (position > point - float(border)) {
        next = point - float(border);
    } else if (point + float(border) > position + size) {
        next = point + float(border) - size;
    }
    next = std::max(0.0f, next);
    // Applied after the clamp to zero, so the far edge wins: a 640 view in a room of 500 ends at
    // -140.
    if (next + size > float(roomSize)) next = float(roomSize) - size;
    // A negative speed means no limit. With speed 8, a wanted move from 0 to 60 stops at 8 this
    // frame.
    if (speed >= 0) {
        if (position - next > float(speed)) next = position - float(speed);
        if (next - position > float(speed)) next = position + float(speed);
    }
    return next;
}

void FollowTarget(RoomView& view, int32_t roomWidth, int32_t roomHeight) {
    if (view.followObject < 0) return;
    // Only the one instance this lookup returns is considered; if it is not live, the view stays
    // where it is.
    auto* instance = static_cast<CInstance*>(Instance_FindFirstOfObject(nullptr, nullptr, view.followObject));
    if (!instance || instance->objectKind != OBJECT_KIND_INSTANCE || !Instance_IsLive(instance)) return;
    view.viewX = FollowAxis(view.viewX, view.viewW, view.borderH, view.speedH, std::floor(instance->x), roomWidth);
    view.viewY = FollowAxis(view.viewY, view.viewH, view.borderV, view.speedV, std::floor(instance->y), roomHeight);
}

}  // namespace

void RoomViews_ConnectHost() {
    // The host gets addresses and functions rather than copies, so it sees later changes without
    // being connected again.
    g_ViewHost.version2 = &g_GameData.version2;
    g_ViewHost.roomSize = RoomSize;
    g_ViewHost.roomViewCameras = RoomViewCameras;
    g_ViewHost.frameNumber = &g_GameState.frameCounter;
    g_ViewHost.guiDrawing = Draw_GuiDrawingFlag();
    g_ViewHost.internalObject = &InternalObjectIndex;
    g_ViewHost.appSurfaceRect = IO_GetAppSurfaceRect;
    Surface_ConnectBuffers();
    VertexBuffer_ConnectBuffers();
}

void Room_CreateViewCameras() {
    if (!g_GameData.version2) return;
    for (int32_t index = 0; index < Room_Count(); ++index) {
        CRoom* room = Room_Get(index);
        if (!room) continue;
        for (RoomView& view : room->views) {
            // The new camera's id replaces whatever the view named before, and
            // Room_CloneViewCameras later uses it as its source.
            view.camera = g_CameraManager.CreateFromRoomView({view.viewX, view.viewY, view.viewW, view.viewH,
                                                              float(view.speedH), float(view.speedV),
                                                              float(view.borderH), float(view.borderV),
                                                              view.followObject});
        }
    }
    // Called once all templates exist, so that it covers the whole set.
    g_CameraManager.ProtectTemplates();
}

void Room_CloneViewCameras(CRoom* room, const CRoom* fallback, bool keep) {
    if (!g_GameData.version2) return;
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        RoomView& view = room->views[i];
        if (view.camera == -1) continue;
        int32_t source = view.camera;
        // A stored room may name a clone that is gone by now; the same view of the fallback room
        // then supplies the source.
        if (!g_CameraManager.GetCamera(source) && fallback) source = fallback->views[i].camera;
        CCamera* clone = g_CameraManager.CloneCamera(source);
        // Without a clone the view keeps the id it had.
        if (!clone) continue;
        if (keep) clone->roomCamera = false;
        view.camera = clone->id;
    }
}

void View_UpdateAll() {
    CRoom* room = Run_Room;
    if (!room) return;
    if (!room->enableViews) {
        for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) IO_ViewPortClear(i);
        return;
    }
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        RoomView& view = room->views[i];
        if (!view.visible) continue;
        if (g_GameData.version2) {
            // The index is set around the update so that code run by it can tell which view is
            // being handled.
            g_GameState.viewCurrent = i;
            if (view.camera != -1) {
                if (CCamera* camera = g_CameraManager.GetCamera(view.camera)) camera->Update();
            }
            g_GameState.viewCurrent = 0;
        } else {
            FollowTarget(view, room->width, room->height);
        }
    }
    // The limits start inside out, so the first visible view replaces all four.
    float left = 999999, top = 999999, right = -999999, bottom = -999999;
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        // Cleared before the visibility test, so a hidden view leaves no old entry behind.
        IO_ViewPortClear(i);
        const RoomView& view = room->views[i];
        if (!view.visible) continue;
        IO_ViewPortSet(i, float(view.portX), float(view.portY), float(view.portW), float(view.portH), view.viewX,
                       view.viewY, view.viewW, view.viewH, view.angle, view.surfaceId, view.camera);
        left = std::min(left, float(view.portX));
        top = std::min(top, float(view.portY));
        right = std::max(right, float(view.portX + view.portW));
        bottom = std::max(bottom, float(view.portY + view.portH));
    }
    // No visible view leaves the scale as it was rather than dividing by a negative extent.
    if (right > left && bottom > top) {
        // Two 640-wide ports side by side span 1280; an application surface 1920 wide then gives a
        // scale of 1.5.
        g_PortScaleX = float(g_ApplicationSurface.width) / (right - left);
        g_PortScaleY = float(g_ApplicationSurface.height) / (bottom - top);
    }
}

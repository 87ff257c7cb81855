/*
 * Keeps the nested surface targets that drawing goes to. Setting slot 0 saves the present
 * viewport, view and targets in an entry and then points the device at the new surface; a reset
 * takes the top entry off and puts its state back. Both work on the single s_stack, so sets of
 * slot 0 and resets must pair up, last in, first out. The queries read the same stack, which lets
 * the surface table refuse to resize a surface that is still saved there.
 */
#include "graphics/surfaces/SurfaceStack.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/cameras/Camera.h"
#include "graphics/cameras/CameraManager.h"
#include "graphics/cameras/ViewHost.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/Display.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/surfaces/GuiTransform.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <cmath>
#include <cstring>

uint8_t GR_NoCull = 0;

namespace {

// The first depth entries hold saved states, oldest first, while targets holds the surface ids in
// force now, with -1 for a slot without a surface.
struct SurfaceStack {
    SurfaceStackEntry entries[SURFACE_STACK_SIZE];
    int32_t depth = 0;
    int32_t targets[SURFACE_TARGET_SLOTS] = {-1, -1, -1, -1};
};
SurfaceStack s_stack;

bool HasDevice() { return g_Display.device != nullptr && g_Display.context != nullptr; }

// Without an active camera, or outside version 2 views, only the rectangle is saved: the entry's
// matrices keep stale contents, and cameraId -1 tells RestoreView not to use them.
void SaveEntry(SurfaceStackEntry& entry) {
    entry.viewportX = g_Viewport.x;
    entry.viewportY = g_Viewport.y;
    entry.viewportWidth = g_Viewport.width;
    entry.viewportHeight = g_Viewport.height;
    const CCamera* camera = g_CameraManager.active;
    if (camera && View_IsVersion2()) {
        entry.viewX = camera->x;
        entry.viewY = camera->y;
        entry.viewWidth = camera->width;
        entry.viewHeight = camera->height;
        entry.viewAngle = camera->angle;
        camera->GetViewMat(entry.viewMatrix);
        camera->GetProjMat(entry.projectionMatrix);
        entry.cameraId = camera->id;
    } else {
        const ViewRect& r = g_CurrentViewRect;
        entry.viewX = r.x;
        entry.viewY = r.y;
        entry.viewWidth = r.width;
        entry.viewHeight = r.height;
        entry.viewAngle = r.angle;
        entry.cameraId = -1;
    }
    entry.noCull = GR_NoCull;
    std::memcpy(entry.targets, s_stack.targets, sizeof entry.targets);
}

void RestoreView(const SurfaceStackEntry& entry) {
    if (!View_IsVersion2()) {
        GR_Set_Screen_View(entry.viewX, entry.viewY, entry.viewWidth, entry.viewHeight, entry.viewAngle);
        return;
    }
    // Neither -1 (no camera saved) nor -2 (camera since destroyed) may be looked up; both fall
    // back to the saved rectangle.
    const bool saved = entry.cameraId != -1 && entry.cameraId != -2;
    CCamera* camera = saved ? g_CameraManager.GetCamera(entry.cameraId) : nullptr;
    if (camera) {
        g_CameraManager.active = camera;
        camera->SetViewMat(entry.viewMatrix);
        camera->SetProjMat(entry.projectionMatrix);
        camera->Apply();
        // The default camera goes on to have its view rectangle set too, after which the saved
        // matrices are applied once more so that they have the last word.
        if (entry.cameraId != DefaultCameraId) return;
    }
    Camera_SetViewRect(entry.viewX, entry.viewY, entry.viewWidth, entry.viewHeight, entry.viewAngle,
                       g_CameraManager.active);
    // Only an entry that saved a camera holds matrices to give back.
    if (g_CameraManager.active && camera) {
        g_CameraManager.active->SetViewMat(entry.viewMatrix);
        g_CameraManager.active->SetProjMat(entry.projectionMatrix);
        g_CameraManager.active->Apply();
    }
}

}  // namespace

// Slot 0 opens a new stack level, while slots 1 to 3 only change the current level. The checks on
// the id and its texture come before the stack is touched, so a bad id leaves it as it was.
bool GR_Surface_Set_Target(int32_t slot, int32_t id) {
    if (slot < 0 || slot >= SURFACE_TARGET_SLOTS) return false;
    const bool changed = id != s_stack.targets[slot];
    if (changed) {
        if (!HasDevice()) return false;
        // Vertices queued so far belong to the old target and must be drawn before it is replaced.
        GR_VertexBuilder_Flush();
    }
    const SurfaceRecord* record = GR_Surface_Get(id);
    if (!record) {
        Error_Report("Trying to set a surface target that does not exist.");
        return false;
    }
    DeviceTexture* device = GR_Texture_Get_Device_Texture(record->texture);
    if (!device) return false;
    if (slot != 0) {
        if (!changed) return true;
        // No entry is pushed for an extra slot. The entry saved by the last set of slot 0 holds
        // all four targets, so its reset undoes this one as well.
        s_stack.targets[slot] = id;
        GR_RenderTarget_Set(slot, device);
        return true;
    }
    if (s_stack.depth >= SURFACE_STACK_SIZE) {
        Error_Report("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    // Saved before anything changes, and even when the surface is already the target, so that each
    // successful set of slot 0 has its own entry to reset.
    SaveEntry(s_stack.entries[s_stack.depth++]);
    if (!changed) return true;
    // The device's bound set is pushed before slot 0 is replaced, so that the pop in
    // GR_Surface_Reset_Target can bring it back.
    if (!GR_RenderTarget_Push()) {
        Error_Report("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    GR_RenderTarget_Set(0, device);
    GR_D3D_Set_Viewport(0, 0, record->width, record->height);
    if (View_IsVersion2()) {
        GR_Set_Target_View(0, 0, float(record->width), float(record->height), 0);
    } else {
        GR_Set_Screen_View(0, 0, float(record->width), float(record->height), 0);
    }
    s_stack.targets[0] = id;
    GR_Set_View_Dirty();
    return true;
}

bool GR_Surface_Reset_Target() {
    if (s_stack.depth < 1) {
        Error_Report("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    const SurfaceStackEntry& entry = s_stack.entries[s_stack.depth - 1];
    bool changed = false;
    // A difference in one slot is enough to need a device pop. If surface 5 is set twice in a row,
    // the second set pushed no device targets, and its reset finds the slots equal and pops none.
    for (int32_t slot = SURFACE_TARGET_SLOTS - 1; slot >= 0; --slot) changed |= entry.targets[slot] != s_stack.targets[slot];
    if (changed) {
        if (!HasDevice()) return false;
        GR_VertexBuilder_Flush();
        GR_RenderTarget_Pop();
    }
    // The entry reference stays usable after this, since the array is fixed and a slot is
    // overwritten only by a later set.
    --s_stack.depth;
    std::memcpy(s_stack.targets, entry.targets, sizeof s_stack.targets);
    GR_NoCull = entry.noCull;
    // Back at the bottom of the stack during GUI drawing, the GUI projection is set up again in
    // place of the saved viewport and view.
    if (View_GuiDrawing() && s_stack.depth == 0) {
        GR_Reset_GUI_Projection();
        if (changed) GR_Set_View_Dirty();
        return true;
    }
    if (!changed) return true;
    GR_D3D_Set_Viewport(entry.viewportX, entry.viewportY, entry.viewportWidth, entry.viewportHeight);
    RestoreView(entry);
    GR_Set_View_Dirty();
    return true;
}

int32_t GR_Surface_Get_Target() { return s_stack.targets[0]; }

int32_t GR_Surface_Get_Target_Ext(int32_t slot) {
    return slot >= 0 && slot < SURFACE_TARGET_SLOTS ? s_stack.targets[slot] : -1;
}

int32_t GR_Surface_Stack_Depth() { return s_stack.depth; }

// An id of -1 matches a slot that has no surface.
bool GR_Surface_Is_Current_Target(int32_t id) {
    for (int32_t target : s_stack.targets) {
        if (target == id) return true;
    }
    return false;
}

bool GR_Surface_Is_In_Use(int32_t id) {
    if (GR_Surface_Is_Current_Target(id)) return true;
    for (int32_t i = 0; i < s_stack.depth; ++i) {
        for (int32_t target : s_stack.entries[i].targets) {
            if (target == id) return true;
        }
    }
    return false;
}

// The entry itself stays, so the depth still matches the resets to come; only its camera link is
// cut.
void GR_Surface_Stack_Forget_Camera(int32_t cameraId) {
    for (int32_t i = 0; i < s_stack.depth; ++i) {
        if (s_stack.entries[i].cameraId == cameraId) s_stack.entries[i].cameraId = -2;
    }
}

// Clears the bookkeeping only and makes no device calls.
void GR_Surface_Stack_Reset() {
    s_stack.depth = 0;
    for (int32_t& target : s_stack.targets) target = -1;
    GR_NoCull = 0;
}

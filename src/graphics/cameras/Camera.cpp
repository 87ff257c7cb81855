/*
 * Turns a camera's rectangle and angle into view and projection matrices, and moves the rectangle
 * after its target. SetViewMat and SetProjMat are the path for new matrices, because they also
 * refresh the inverses, the products and the 2D flag. Changes to the rectangle mark the camera
 * dirty, and Update or Apply rebuilds before the matrices are used. Scripts run through RunScript,
 * whose answer tells Update whether to skip following.
 */
#include "graphics/cameras/Camera.h"

#include "graphics/cameras/CameraManager.h"
#include "graphics/cameras/CameraProxy.h"
#include "graphics/cameras/ViewHost.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/device/TransformMatrices.h"
#include "runtime/code/Script.h"
#include "runtime/code/ValueCall.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/EventContext.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Conversions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

bool IsMethod(const RValue& value) {
    return Value_Kind(&value) == VALUE_OBJECT && value.object && value.object->objectKind == OBJECT_KIND_METHOD;
}

// The value -1 is what RunScript takes as no script.
void InitScript(RValue& slot) { Value_InitReal(&slot, -1); }

// The up vector of a camera turned by the angle about z.
void UpVector(float angle, float* up) {
    // An angle of 0 gives (0, 1, 0) and 90 degrees gives (-1, 0, 0).
    const float a = angle * kDegreesToRadians;
    up[0] = std::sin(-a);
    up[1] = std::cos(-a);
    up[2] = 0;
}

// One axis of following: the new position of a view edge keeping the point inside its border.
float Follow(float position, float size, float border, float point) {
    // Borders that fill the view leave no room to move in, so the point is centred: size 100,
    // border 50 and point 300 give 250. Otherwise the view moves just far enough: position 0, size
    // 640, border 100 and point 600 give 60.
    if (2 * border >= size) return point - size / 2;
    if (position > point - border) return point - border;
    if (point + border > position + size) return point + border - size;
    return position;
}

// Cuts the step to the speed: from 100 towards 120 at speed 5 gives 105. Speed 0 holds the
// position, and a negative speed jumps straight to the new one.
float Limit(float oldPosition, float newPosition, float speed) {
    if (speed < 0) return newPosition;
    if (oldPosition - newPosition > speed) return oldPosition - speed;
    if (newPosition - oldPosition > speed) return oldPosition + speed;
    return newPosition;
}

}  // namespace

CCamera::CCamera() {
    // Identity matrices agree with each other as inverses and products, and element 11 of the
    // projection is 0, so a first Rebuild is orthographic.
    for (float* m : {projection, view, viewProjection, inverseProjection, inverseView, inverseViewProjection}) {
        GR_Matrix_Identity(m);
    }
    InitScript(beginScript);
    InitScript(endScript);
    InitScript(updateScript);
}

CCamera::~CCamera() {
    Camera_ReleaseProxy(this);
    Value_Free(&beginScript);
    Value_Free(&endScript);
    Value_Free(&updateScript);
}

void CCamera::UpdateProducts() {
    // With row vectors a point meets the view first, so the view is the left factor.
    GR_Matrix_Multiply(viewProjection, view, projection);
    GR_Matrix_Inverse_Or_Identity(inverseViewProjection, viewProjection);
}

void CCamera::Update2DFlag() {
    // The camera is 2D while x and y do not change depth, and depth does not change x, y or w.
    // Turning about z only touches view elements 0, 1, 4 and 5, so a rotated camera still counts
    // as 2D.
    is2D = projection[1] == 0 && projection[2] == 0 && projection[4] == 0 && projection[6] == 0 &&
           projection[8] == 0 && projection[9] == 0 && projection[11] == 0 && view[2] == 0 && view[6] == 0;
}

void CCamera::SetViewMat(const float* m) {
    // memmove also allows m to be the camera's own matrix.
    std::memmove(view, m, sizeof view);
    GR_Matrix_Inverse_Or_Identity(inverseView, view);
    UpdateProducts();
    Update2DFlag();
}

void CCamera::SetProjMat(const float* m) {
    std::memmove(projection, m, sizeof projection);
    GR_Matrix_Inverse_Or_Identity(inverseProjection, projection);
    UpdateProducts();
    Update2DFlag();
}

// These getters copy what is stored and do not rebuild, so a caller that needs current matrices
// checks dirty first.
void CCamera::GetViewMat(float* out) const { std::memcpy(out, view, sizeof view); }
void CCamera::GetProjMat(float* out) const { std::memcpy(out, projection, sizeof projection); }
void CCamera::GetViewProjMat(float* out) const { std::memcpy(out, viewProjection, sizeof viewProjection); }
void CCamera::GetInvViewProjMat(float* out) const {
    std::memcpy(out, inverseViewProjection, sizeof inverseViewProjection);
}

void CCamera::GetDeviceProjMat(float* out) const {
    std::memcpy(out, projection, sizeof projection);
    // projection x diag(1, -1, 1, 1): the second column negated.
    for (int r = 0; r < 4; ++r) out[4 * r + 1] = -out[4 * r + 1];
}

void CCamera::RebuildOrtho(float cx, float cy) {
    // The eye stands 16000 before the plane z = 0 and the depth range is 32000, so z from -16000
    // to 16000 is covered.
    const float eye[3] = {cx, cy, -16000.0f}, target[3] = {cx, cy, 0};
    float up[3];
    UpVector(angle, up);
    float v[16], p[16];
    GR_Matrix_Build_Look_At(v, eye, target, up);
    GR_Matrix_Build_Ortho(p, width, height, 0, 32000.0f);
    SetViewMat(v);
    SetProjMat(p);
    dirty = false;
}

void CCamera::RebuildPerspective(float cx, float cy) {
    // The eye stands one view width back from z = 0, and the projection is 1 wide at distance 1,
    // so at z = 0 the view is as wide as the rectangle. For 640 x 480 the eye is at z -640 and the
    // height passed is -0.75.
    const float eye[3] = {cx, cy, -width}, target[3] = {cx, cy, 0};
    float up[3];
    UpVector(angle, up);
    float v[16], p[16];
    GR_Matrix_Build_Look_At(v, eye, target, up);
    GR_Matrix_Build_Perspective(p, 1.0f, -height / width, 1.0f, 32000.0f);
    SetViewMat(v);
    SetProjMat(p);
    dirty = false;
}

void CCamera::Rebuild() {
    const float cx = x + width / 2, cy = y + height / 2;
    // The projection in place decides the type, so a perspective matrix set by a script keeps the
    // camera perspective. Both matrices are replaced either way.
    if (projection[11] == 0) {
        RebuildOrtho(cx, cy);
    } else {
        RebuildPerspective(cx, cy);
    }
}

void CCamera::Apply() {
    // Has to come first, since the bounds and the device both take the matrices from here.
    if (dirty) Rebuild();
    GR_Visible_Bounds_From_Matrices(view, projection, inverseView, inverseViewProjection);
    float deviceProjection[16];
    GetDeviceProjMat(deviceProjection);
    GR_D3D_Set_Matrices(nullptr, view, deviceProjection);
}

void CCamera::Update() {
    // A script that ran takes the place of following, even if it did not move the camera.
    if (!RunScript(updateScript) && target >= 0) {
        TVObjectBase* found = Instance_FindFirstOfObject(nullptr, nullptr, target);
        auto* instance = static_cast<CInstance*>(found);
        if (instance && found->objectKind == OBJECT_KIND_INSTANCE && Instance_IsLive(instance)) {
            // Whole coordinates keep fractions of the target's position out of the view: 100.7
            // counts as 100.
            const float ix = std::floor(instance->x), iy = std::floor(instance->y);
            float nx = Follow(x, width, borderX, ix), ny = Follow(y, height, borderY, iy);
            // In a room 1000 wide, a view 640 wide is held to x from 0 to 360. The right and
            // bottom limits are applied last, so they win when the view is larger than the room.
            nx = std::max(0.0f, nx);
            ny = std::max(0.0f, ny);
            int32_t roomWidth = 0, roomHeight = 0;
            if (View_RoomSize(&roomWidth, &roomHeight)) {
                if (nx + width > float(roomWidth)) nx = float(roomWidth) - width;
                if (ny + height > float(roomHeight)) ny = float(roomHeight) - height;
            }
            // The speed limit comes after the room limits, so the camera moves step by step
            // towards a position already inside them.
            x = Limit(x, nx, speedX);
            y = Limit(y, ny, speedY);
            Rebuild();
        }
    }
    // Catches changes that the update script made to the rectangle.
    if (dirty) Rebuild();
}

bool CCamera::BeginScript() { return RunScript(beginScript); }
bool CCamera::EndScript() { return RunScript(endScript); }

bool CCamera::RunScript(const RValue& script) {
    // Copied first: the script may replace the camera's own script value while it runs.
    RValue held;
    Value_InitCopy(&held, &script);
    const int32_t savedObject = Event_Context.objectIndex;
    // The script sees the camera's id as the event's object index; the old index is put back
    // afterwards, so nested runs do not disturb their caller.
    Event_Context.objectIndex = id;
    RValue result;
    Value_InitUnset(&result);
    bool ran = false;
    TVObjectBase* self = g_CameraManager.instance;
    if (IsMethod(held)) {
        Value_CallMethodOnSelf(self, &result, &held, 0, nullptr);
        ran = true;
    } else {
        const int32_t index = Value_ToInt32(&held);
        // Without the manager's instance there is no self to run an index on, so false is returned
        // and Update goes on to follow the target.
        if (index != -1 && self) {
            Script_Run(index, self, self, 0, &result, nullptr);
            ran = true;
        }
    }
    Event_Context.objectIndex = savedObject;
    Value_Free(&result);
    Value_Free(&held);
    return ran;
}

void Camera_CheckScriptRef(const RValue& value, const char* name) {
    switch (Value_Kind(&value)) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL: return;
        default:
            if (IsMethod(value)) return;
            Error_Report("%s :: invalid script reference", name);
    }
}

void CCamera::SetScript(RValue& slot, const RValue& value, const char* builtin) {
    Camera_CheckScriptRef(value, builtin);
    // Only a method needs the proxy, which is made before the slot holds the value.
    if (IsMethod(value)) Camera_EnsureProxy(this);
    Value_Assign(&slot, &value);
}

void CCamera::SetBeginScript(const RValue& value, const char* builtin) { SetScript(beginScript, value, builtin); }
void CCamera::SetEndScript(const RValue& value, const char* builtin) { SetScript(endScript, value, builtin); }
void CCamera::SetUpdateScript(const RValue& value, const char* builtin) { SetScript(updateScript, value, builtin); }

void CCamera::CopyView(const CCamera& source) {
    // The inverses and products are copied along with their sources, so nothing has to be computed
    // again. CopyState adds is2D and dirty.
    std::memcpy(projection, source.projection, sizeof projection);
    std::memcpy(view, source.view, sizeof view);
    std::memcpy(viewProjection, source.viewProjection, sizeof viewProjection);
    std::memcpy(inverseProjection, source.inverseProjection, sizeof inverseProjection);
    std::memcpy(inverseView, source.inverseView, sizeof inverseView);
    std::memcpy(inverseViewProjection, source.inverseViewProjection, sizeof inverseViewProjection);
    x = source.x;
    y = source.y;
    width = source.width;
    height = source.height;
    angle = source.angle;
}

void CCamera::CopyState(const CCamera& source) {
    CopyView(source);
    speedX = source.speedX;
    speedY = source.speedY;
    borderX = source.borderX;
    borderY = source.borderY;
    target = source.target;
    id = source.id;
    is2D = source.is2D;
    dirty = source.dirty;
    roomCamera = source.roomCamera;
}

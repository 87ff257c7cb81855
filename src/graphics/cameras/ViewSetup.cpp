/*
 * Turns a view rectangle and angle into camera matrices, and matrices back into a rectangle and
 * the visible bounds. Camera_SetViewRect is the main path: 2D cameras go through a small cache of
 * earlier results, others get a perspective built on the spot. The View_* functions read the
 * running game through g_ViewHost and fall back to fixed answers where a pointer is not connected.
 * The current rectangle, the bounds and the cache are shared state.
 */
#include "graphics/cameras/ViewSetup.h"

#include "graphics/cameras/Camera.h"
#include "graphics/cameras/CameraManager.h"
#include "graphics/cameras/ViewHost.h"
#include "graphics/device/TransformMatrices.h"

#include <cmath>
#include <memory>

ViewHost g_ViewHost;
ViewRect g_CurrentViewRect;
VisibleBounds g_VisibleBounds;
float g_PortScaleX = 1, g_PortScaleY = 1;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;
// Near 128 and above, neighbouring floats lie further apart than this, so there the comparison
// amounts to exact equality.
constexpr float kCacheTolerance = 0.00001f;
constexpr int kViewCacheSize = 16;

// Cached 2D camera states; an entry's target field holds the frame it was last used in, -1 free.
struct ViewCameraCache {
    std::unique_ptr<CCamera> entries[kViewCacheSize];
    ViewCameraCache() { Clear(); }
    // Allocates the cameras on the first call and afterwards only marks them free, leaving their
    // old numbers in place.
    void Clear() {
        for (auto& entry : entries) {
            if (!entry) entry = std::make_unique<CCamera>();
            entry->target = -1;
        }
    }
};
// Built on first use, so no CCamera is constructed for it during static initialisation.
ViewCameraCache& Cache() {
    static ViewCameraCache cache;
    return cache;
}

bool Near(float a, float b) { return std::fabs(a - b) <= kCacheTolerance; }

// The free mark is tested first because a cleared entry still holds its old rectangle. Angles are
// compared as plain numbers, so 0 and 360 count as different.
bool Holds(const CCamera& entry, float x, float y, float width, float height, float angle) {
    return entry.target != -1 && Near(entry.height, height) && Near(entry.width, width) && Near(entry.x, x) &&
           Near(entry.y, y) && Near(entry.angle, angle);
}

}  // namespace

bool View_IsVersion2() { return !g_ViewHost.version2 || *g_ViewHost.version2; }
bool View_RoomSize(int32_t* width, int32_t* height) { return g_ViewHost.roomSize && g_ViewHost.roomSize(width, height); }
bool View_RoomViewCameras(int32_t* cameras) {
    return g_ViewHost.roomViewCameras && g_ViewHost.roomViewCameras(cameras);
}
int32_t View_FrameNumber() {
    // Keeping the low 31 bits means the result is never negative and cannot be mistaken for the
    // cache's -1 mark.
    return g_ViewHost.frameNumber ? int32_t(uint32_t(uint64_t(*g_ViewHost.frameNumber) & 0x7fffffff)) : 0;
}
bool View_GuiDrawing() { return g_ViewHost.guiDrawing && *g_ViewHost.guiDrawing; }

int32_t View_InternalObject() { return g_ViewHost.internalObject ? *g_ViewHost.internalObject : -1; }

void View_AppSurfaceRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    if (g_ViewHost.appSurfaceRect) g_ViewHost.appSurfaceRect(left, top, right, bottom);
}

// Sets the upright box that encloses the view. An angle of almost 0 takes the rectangle itself,
// widened by 0.999 on each side; otherwise the box is that of the rectangle turned about its
// centre. A 200 by 100 view at (0, 0) turned by 90 degrees gives w = 100 and h = 200, so the
// bounds run from (50, -50) to (150, 150).
void GR_Set_Visible_Bounds(float x, float y, float width, float height, float angle) {
    if (std::fabs(angle) < 0.001f) {
        g_VisibleBounds = {x - 0.999f, y - 0.999f, x + width + 0.999f, y + height + 0.999f};
        return;
    }
    const float s = std::fabs(std::sin(angle * kDegreesToRadians)), c = std::fabs(std::cos(angle * kDegreesToRadians));
    const float w = c * width + s * height, h = s * width + c * height;
    g_VisibleBounds = {(width - w) / 2 + x, (height - h) / 2 + y, (width + w) / 2 + x, (height + h) / 2 + y};
}

// Recovers the view rectangle from the matrices, then sets the bounds from it. Either inverse may
// be null and is then computed here.
void GR_Visible_Bounds_From_Matrices(const float* view, const float* projection, const float* inverseView,
                                     const float* inverseViewProjection) {
    // A nonzero element here makes w depend on depth, as in a perspective projection. No single
    // rectangle fits that, so the whole room is used, or 1 by 1 without a room.
    if (projection[11] != 0) {
        int32_t roomWidth = 1, roomHeight = 1;
        View_RoomSize(&roomWidth, &roomHeight);
        g_CurrentViewRect = {0, 0, float(roomWidth), float(roomHeight), 0};
    } else {
        // Declared outside the blocks below because the pointers set there are used after those
        // blocks end.
        float ownInverseView[16], ownInverse[16];
        if (!inverseView) {
            GR_Matrix_Inverse_Or_Identity(ownInverseView, view);
            inverseView = ownInverseView;
        }
        if (!inverseViewProjection) {
            float product[16];
            GR_Matrix_Multiply(product, view, projection);
            GR_Matrix_Inverse_Or_Identity(ownInverse, product);
            inverseViewProjection = ownInverse;
        }
        const float* m = inverseViewProjection;
        // (u, v, 0, 1) x M, without the division by w.
        auto point = [m](float u, float v, float* out) {
            for (int c = 0; c < 3; ++c) out[c] = u * m[c] + v * m[4 + c] + m[12 + c];
        };
        // The midpoints of the four clip-space edges, carried back to the world: the distances
        // between opposite ones are the view's width and height, even when it is turned.
        float right[3], left[3], top[3], bottom[3];
        point(1, 0, right);
        point(-1, 0, left);
        point(0, 1, top);
        point(0, -1, bottom);
        auto length = [](const float* a, const float* b) {
            const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
            return std::sqrt(dx * dx + dy * dy + dz * dz);
        };
        const float width = length(right, left), height = length(top, bottom);
        const float dx = top[0] - bottom[0], dy = top[1] - bottom[1];
        float angle = 0;
        if (height != 0) {
            // Rounding can push the ratio just past 1, where acos would return NaN.
            const float n = std::fmax(-1.0f, std::fmin(1.0f, dy / height));
            float t = std::acos(n);
            // The camera's up vector is (sin(-a), cos(-a)): x positive means a turn past half way,
            // so the derived angle turns the same way as the camera's own.
            if (dx / height > 0) t = kTwoPi - t;
            // With the up direction at (-1, 0), acos(0) gives a quarter turn and the angle is 90;
            // at (1, 0) the correction above makes it 270.
            angle = t / kTwoPi * 360.0f;
        }
        // The translation row of the inverse view is the camera's position, which is the centre of
        // the rectangle.
        g_CurrentViewRect = {inverseView[12] - width / 2, inverseView[13] - height / 2, width, height, angle};
    }
    const ViewRect& r = g_CurrentViewRect;
    GR_Set_Visible_Bounds(r.x, r.y, r.width, r.height, r.angle);
}

// Points the camera at the rectangle and applies it; a null camera is ignored. A 2D camera reuses
// a cached state with the same rectangle and angle, or rebuilds its matrices and stores the
// result. The cache is keyed by those numbers alone, so cameras share entries.
void Camera_SetViewRect(float x, float y, float width, float height, float angle, CCamera* camera) {
    if (!camera) return;
    if (!camera->is2D) {
        const float a = angle * kDegreesToRadians;
        // The eye stands back from z = 0 by the view's width: for 640 by 480 at the origin it is
        // (320, 240, -640), and the height ratio below is -0.75.
        const float eye[3] = {x + width / 2, y + height / 2, -width}, target[3] = {x + width / 2, y + height / 2, 0};
        const float up[3] = {std::sin(-a), std::cos(-a), 0};
        float v[16], p[16];
        GR_Matrix_Build_Look_At(v, eye, target, up);
        GR_Matrix_Build_Perspective(p, 1.0f, -height / width, 1.0f, 32000.0f);
        camera->SetViewMat(v);
        camera->SetProjMat(p);
        camera->Apply();
        // Recorded as given, since deriving it from a perspective matrix would yield the whole
        // room instead.
        g_CurrentViewRect = {x, y, width, height, angle};
        GR_Set_Visible_Bounds(x, y, width, height, angle);
        return;
    }
    ViewCameraCache& cache = Cache();
    const int32_t frame = View_FrameNumber();
    const int32_t found = Camera_ViewCacheFind(x, y, width, height, angle);
    if (found >= 0) {
        CCamera& entry = *cache.entries[found];
        // Stamping the entry on each hit keeps rectangles in regular use from being replaced.
        entry.target = frame;
        camera->CopyView(entry);
        camera->Apply();
        return;
    }
    camera->x = x;
    camera->y = y;
    camera->width = width;
    camera->height = height;
    camera->angle = angle;
    camera->RebuildOrtho(x + width / 2, y + height / 2);
    camera->Apply();
    CCamera* chosen = nullptr;
    // Takes the first free entry, else the one with the lowest frame stamp, so a 17th rectangle
    // replaces the one unused for longest.
    for (auto& entry : cache.entries) {
        if (entry->target == -1) {
            chosen = entry.get();
            break;
        }
        if (!chosen || entry->target < chosen->target) chosen = entry.get();
    }
    chosen->CopyState(*camera);
    // Written after the copy so that the frame number is what remains in target.
    chosen->target = frame;
}

// Sets the view on the default camera, or on the internal one if there is none, and makes that
// camera active.
void GR_Set_Target_View(float x, float y, float width, float height, float angle) {
    CCamera* camera = Camera_DefaultOrInternal();
    Camera_SetViewRect(x, y, width, height, angle, camera);
    g_CameraManager.active = camera;
}

void Camera_ClearViewCache() { Cache().Clear(); }

// Returns the matching entry's index or -1. It does not stamp the entry, so a lookup alone does
// not count as use.
int32_t Camera_ViewCacheFind(float x, float y, float width, float height, float angle) {
    ViewCameraCache& cache = Cache();
    for (int32_t i = 0; i < kViewCacheSize; ++i) {
        if (Holds(*cache.entries[i], x, y, width, height, angle)) return i;
    }
    return -1;
}

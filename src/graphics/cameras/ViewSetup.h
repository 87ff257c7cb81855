#pragma once

#include <cstdint>

struct CCamera;

// A rectangle of the room and its angle in degrees.
struct ViewRect {
    float x, y, width, height, angle;
};

// The room rectangle that sprite drawing culls against.
struct VisibleBounds {
    float left, top, right, bottom;
};

// The rectangle last set by Camera_SetViewRect or derived from a camera's matrices.
extern ViewRect g_CurrentViewRect;
extern VisibleBounds g_VisibleBounds;
// Factors from view ports to the application surface, set by the per-frame view update.
extern float g_PortScaleX, g_PortScaleY;

// The hull of the rectangle turned by the angle about its centre; below 0.001 degrees, the
// unturned rectangle with a margin of 0.999 on every side.
void GR_Set_Visible_Bounds(float x, float y, float width, float height, float angle);
// The view rectangle seen through the matrices (the room for a perspective projection); null
// inverses are computed here.
void GR_Visible_Bounds_From_Matrices(const float* view, const float* projection, const float* inverseView,
                                     const float* inverseViewProjection);
// Points the camera at the rectangle and applies it. 2D cameras reuse one of 16 cached states for a
// rectangle seen recently (within 0.00001), the least recently used one making way.
void Camera_SetViewRect(float x, float y, float width, float height, float angle, CCamera* camera);
// The default camera (else the internal one) set to the rectangle, applied and made active.
void GR_Set_Target_View(float x, float y, float width, float height, float angle);
// Forgets every cached 2D camera state (a new game).
void Camera_ClearViewCache();
// The cache entry holding that rectangle, or -1.
int32_t Camera_ViewCacheFind(float x, float y, float width, float height, float angle);

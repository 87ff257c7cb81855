#pragma once

#include <cstdint>

// The render-target stack: surface_set_target saves the viewport, the view (the active camera's
// matrices and rectangle, or the current view rectangle without one), the no-cull flag and the four
// current targets, and surface_reset_target puts them back. Below it the device keeps its own
// stack of bound target sets, which takes 8 pushes.

inline constexpr int32_t SURFACE_STACK_SIZE = 17;
inline constexpr int32_t SURFACE_TARGET_SLOTS = 4;

struct SurfaceStackEntry {
    int32_t viewportX, viewportY, viewportWidth, viewportHeight;
    float viewX, viewY, viewWidth, viewHeight, viewAngle;
    float viewMatrix[16];
    float projectionMatrix[16];
    int32_t cameraId;  // -1 none; -2 once that camera was destroyed
    uint8_t noCull;
    int32_t targets[SURFACE_TARGET_SLOTS];
};

// While 1, sprite drawing culls nothing (set while a surface copy draws).
extern uint8_t GR_NoCull;

bool GR_Surface_Set_Target(int32_t slot, int32_t id);
bool GR_Surface_Reset_Target();
int32_t GR_Surface_Get_Target();
int32_t GR_Surface_Get_Target_Ext(int32_t slot);
int32_t GR_Surface_Stack_Depth();
// One of the four current targets.
bool GR_Surface_Is_Current_Target(int32_t id);
// A current target or saved in any entry.
bool GR_Surface_Is_In_Use(int32_t id);
void GR_Surface_Stack_Forget_Camera(int32_t cameraId);
// An empty stack and no surface targets (a new game, device loss).
void GR_Surface_Stack_Reset();

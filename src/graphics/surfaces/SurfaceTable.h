#pragma once

#include "graphics/surfaces/ApplicationSurface.h"

#include <cstdint>
#include <functional>

// Off-screen render targets that scripts create, draw into and draw with. Each surface owns one
// render-target texture of the texture table. Ids only grow: a freed id is never handed out again.
// Main thread only.
struct SurfaceRecord {
    int32_t id;
    int32_t texture;  // texture index; -1 while the surface has none
    int32_t width;
    int32_t height;
};

inline constexpr int32_t SURFACE_MAX_SIDE = 8192;

// New surfaces get a depth buffer while this is set.
extern bool g_SurfaceDepthEnabled;

// id -1 makes a new surface; another id remakes the texture of that existing surface. Returns the
// id, or -1 (a failed remake removes the surface).
int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id, int32_t format);
bool GR_Surface_Exists(int32_t id);
// The surfaces that exist, the application surface among them.
int32_t GR_Surface_Count();
SurfaceRecord* GR_Surface_Get(int32_t id);
// Every surface that exists, in id order (for the debugger's texture list).
void GR_Surface_ForEach(const std::function<void(const SurfaceRecord&)>& visit);
int32_t GR_Surface_Get_Width(int32_t id);
int32_t GR_Surface_Get_Height(int32_t id);
int32_t GR_Surface_Get_Texture(int32_t id);
int32_t GR_Surface_Get_Format(int32_t id);
bool GR_Surface_Format_Is_Valid(int32_t format);
// The texture remade at the new size, always rgba8; false while the surface is a target.
bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height);
SurfaceRecord* GR_Surface_Release_Texture(int32_t id);
// The application surface goes only with force.
void GR_Surface_Free(int32_t id, bool force);
// Every surface (device loss, shutdown); the application surface is then none.
void GR_Surface_Free_All();
// A new game: no surfaces, ids from 0 again.
void GR_Surface_Reset();

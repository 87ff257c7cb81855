#include "graphics/surfaces/SurfaceDraw.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/cameras/ViewHost.h"
#include "graphics/device/DeviceStateBlock.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr int32_t kWhite = 0xffffff;
constexpr const char* kMissingSurface = "Trying to use non-existing surface.";
// Cull mode, depth test, lighting, fog, blending, alpha test and stencil: off while the application
// surface is put on the window.
constexpr int32_t kWindowDrawStatesOff[] = {8, 1, 21, 13, 12, 5, 25};

int32_t TextureOf(int32_t id) {
    const SurfaceRecord* record = GR_Surface_Get(id);
    return record ? record->texture : -1;
}

}  // namespace

bool GR_Surface_Draw(int32_t id, float x, float y) { return GR_Texture_Draw(TextureOf(id), x, y); }

bool GR_Surface_Draw_Ext(int32_t id, float x, float y, float xScale, float yScale, float angle, int32_t colour,
                         float alpha) {
    return GR_Texture_Draw_Ext(TextureOf(id), 0, 0, x, y, xScale, yScale, angle * kDegreesToRadians, colour, alpha);
}

bool GR_Surface_Draw_Stretched(int32_t id, float x, float y, float width, float height, int32_t colour, float alpha) {
    const SurfaceRecord* record = GR_Surface_Get(id);
    if (!record || !(width > 0) || !(height > 0) || record->width <= 0 || record->height <= 0) return false;
    return GR_Texture_Draw_Ext(record->texture, 0, 0, x, y, width / float(record->width),
                               height / float(record->height), 0, colour, alpha);
}

bool GR_Surface_Draw_Part(int32_t id, float left, float top, float width, float height, float x, float y,
                          float xScale, float yScale, int32_t colour, float alpha) {
    if (!GR_Surface_Exists(id)) {
        Error_Report("%s", kMissingSurface);
        return false;
    }
    return GR_Texture_Draw_Part(TextureOf(id), left, top, width, height, x, y, xScale, yScale, 0, colour, alpha);
}

bool GR_Surface_Draw_General(int32_t id, float left, float top, float width, float height, float x, float y,
                             float xScale, float yScale, float angle, int32_t colour1, int32_t colour2,
                             int32_t colour3, int32_t colour4, float alpha) {
    if (!GR_Surface_Exists(id)) {
        Error_Report("%s", kMissingSurface);
        return false;
    }
    return GR_Texture_Draw_General(TextureOf(id), left, top, width, height, x, y, xScale, yScale,
                                   angle * kDegreesToRadians, colour1, colour2, colour3, colour4, alpha);
}

bool GR_Surface_Draw_Tiled(int32_t id, float x, float y, float xScale, float yScale, bool tileHorizontally,
                           bool tileVertically, float regionLeft, float regionTop, float regionRight,
                           float regionBottom, int32_t colour, float alpha) {
    return GR_Texture_Draw_Tiled(TextureOf(id), 0, 0, x, y, xScale, yScale, tileHorizontally, tileVertically,
                                 regionLeft, regionTop, regionRight - regionLeft, regionBottom - regionTop, colour,
                                 alpha);
}

void GR_Surface_Draw_Application(int32_t id, float x, float y, float width, float height, bool keepAspect,
                                 bool resetStates) {
    GR_VertexBuilder_Flush();
    const SurfaceRecord* record = GR_Surface_Get(g_ApplicationSurface.id);
    if (!record || !GR_Texture_Get_Device_Texture(record->texture)) return;
    const float sw = float(GR_Surface_Get_Width(id)), sh = float(GR_Surface_Get_Height(id));
    if (resetStates) {
        for (int32_t state : kWindowDrawStatesOff) GR_D3D_Set_Render_State(state, 0);
    }
    float left = 0, top = 0, right = width, bottom = height;
    if (keepAspect && sw > 0 && sh > 0) {
        const float aspect = sw / sh;
        float full = width / aspect;
        if (height > full) {
            top = (height - full) / 2;
            bottom = top + full;
        } else if (full > height) {
            full = aspect * height;
            left = (width - full) / 2;
            right = left + full;
        }
    }
    GR_Surface_Draw_Stretched(g_ApplicationSurface.id, x + left, y + top, right - left, bottom - top, kWhite, 1.0f);
    GR_VertexBuilder_Flush();
    if (resetStates) g_RenderStates.ApplyAll();
}

namespace {

// The draw_surface_* builtins that name a missing surface report it and draw nothing.
bool Present(int32_t id) {
    if (GR_Surface_Exists(id)) return true;
    Error_Report("%s", kMissingSurface);
    return false;
}

void draw_surface(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t id = Value_GetArgInt32(args, 0);
    if (Present(id)) GR_Surface_Draw(id, Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2));
}

void draw_surface_ext(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t id = Value_GetArgInt32(args, 0);
    if (!Present(id)) return;
    GR_Surface_Draw_Ext(id, Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3),
                        Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5), Value_GetArgInt32(args, 6),
                        Value_GetArgFloat(args, 7));
}

void draw_surface_stretched(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t id = Value_GetArgInt32(args, 0);
    if (!Present(id)) return;
    GR_Surface_Draw_Stretched(id, Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3),
                              Value_GetArgFloat(args, 4), kWhite, GR_Draw_Get_Alpha());
}

void draw_surface_stretched_ext(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t id = Value_GetArgInt32(args, 0);
    if (!Present(id)) return;
    GR_Surface_Draw_Stretched(id, Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3),
                              Value_GetArgFloat(args, 4), Value_GetArgInt32(args, 5), Value_GetArgFloat(args, 6));
}

void draw_surface_part(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    GR_Surface_Draw_Part(Value_GetArgInt32(args, 0), Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2),
                         Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5),
                         Value_GetArgFloat(args, 6), 1, 1, kWhite, GR_Draw_Get_Alpha());
}

void draw_surface_part_ext(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    GR_Surface_Draw_Part(Value_GetArgInt32(args, 0), Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2),
                         Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5),
                         Value_GetArgFloat(args, 6), Value_GetArgFloat(args, 7), Value_GetArgFloat(args, 8),
                         Value_GetArgInt32(args, 9), Value_GetArgFloat(args, 10));
}

void draw_surface_general(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    GR_Surface_Draw_General(Value_GetArgInt32(args, 0), Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2),
                            Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5),
                            Value_GetArgFloat(args, 6), Value_GetArgFloat(args, 7), Value_GetArgFloat(args, 8),
                            Value_GetArgFloat(args, 9), Value_GetArgInt32(args, 10), Value_GetArgInt32(args, 11),
                            Value_GetArgInt32(args, 12), Value_GetArgInt32(args, 13), Value_GetArgFloat(args, 14));
}

// draw_surface_tiled and its _ext form: over the whole current room.
void DrawTiled(RValue* args, float xScale, float yScale, int32_t colour, float alpha) {
    int32_t roomWidth = 0, roomHeight = 0;
    if (!View_RoomSize(&roomWidth, &roomHeight)) return;
    const int32_t id = Value_GetArgInt32(args, 0);
    if (!Present(id)) return;
    GR_Surface_Draw_Tiled(id, Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2), xScale, yScale, true, true, 0, 0,
                          float(roomWidth), float(roomHeight), colour, alpha);
}

void draw_surface_tiled(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    DrawTiled(args, 1, 1, kWhite, GR_Draw_Get_Alpha());
}

void draw_surface_tiled_ext(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    DrawTiled(args, Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4), Value_GetArgInt32(args, 5),
              Value_GetArgFloat(args, 6));
}

const BuiltinFunctionRecord kSurfaceDrawBuiltins[] = {
    {"draw_surface", draw_surface, 3},
    {"draw_surface_ext", draw_surface_ext, 8},
    {"draw_surface_stretched", draw_surface_stretched, 5},
    {"draw_surface_stretched_ext", draw_surface_stretched_ext, 7},
    {"draw_surface_part", draw_surface_part, 7},
    {"draw_surface_part_ext", draw_surface_part_ext, 11},
    {"draw_surface_general", draw_surface_general, 15},
    {"draw_surface_tiled", draw_surface_tiled, 3},
    {"draw_surface_tiled_ext", draw_surface_tiled_ext, 7},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> SurfaceDraw_Builtins = kSurfaceDrawBuiltins;

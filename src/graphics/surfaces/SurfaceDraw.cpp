/*
 * Draws surfaces through their textures, both for the draw_surface_* script functions and for
 * putting the application surface on the window. The GR_Surface_Draw functions find the texture
 * behind a surface id and pass it to a GR_Texture_Draw call, turning degrees into radians and a
 * wanted size into a scale on the way. GR_Surface_Draw_Application fits the application surface
 * into an area, tries a plain device copy and falls back to a stretched draw. A missing surface
 * named by a script is reported either by Present or inside the part and general draws.
 */
#include "graphics/surfaces/SurfaceDraw.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/cameras/ViewHost.h"
#include "graphics/device/DeviceStateBlock.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/Display.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"

#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr int32_t kWhite = 0xffffff;
constexpr const char* kMissingSurface = "Trying to use non-existing surface.";
// Cull mode, depth test, lighting, fog, blending, alpha test and stencil: off while the application
// surface is put on the window.
constexpr int32_t kWindowDrawStatesOff[] = {8, 1, 21, 13, 12, 5, 25};

// A missing surface gives -1, which goes on to the texture draw as it is, so callers that want an
// error must test for the surface first.
int32_t TextureOf(int32_t id) {
    const SurfaceRecord* record = GR_Surface_Get(id);
    return record ? record->texture : -1;
}

// Whether the rectangle (x, y, w, h) lands on the pixels (0, 0)-(width, height) of the viewport
// under the world-view-projection transform at the draw depth, within a small part of a pixel at
// every corner, with depth inside the clip range.
bool LandsOnPixels(float x, float y, float w, float h, int32_t width, int32_t height) {
    constexpr float kTolerance = 1.0f / 256;
    const float* m = g_Matrices[MATRIX_WORLD_VIEW_PROJECTION];
    // The order matters: bit 0 of the index means the right edge and bit 1 the bottom edge, and
    // the wanted positions below are worked out from those bits.
    const float corners[4][2] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
    for (int i = 0; i < 4; ++i) {
        const float cx = corners[i][0], cy = corners[i][1];
        // The row vector (cx, cy, GR_Depth, 1) times the matrix.
        const float clip[4] = {
            cx * m[0] + cy * m[4] + GR_Depth * m[8] + m[12], cx * m[1] + cy * m[5] + GR_Depth * m[9] + m[13],
            cx * m[2] + cy * m[6] + GR_Depth * m[10] + m[14], cx * m[3] + cy * m[7] + GR_Depth * m[11] + m[15]};
        // With w at 1 the clip coordinates need no perspective divide, which is why none follows.
        // The depth test is written negated so that a NaN depth is refused too.
        if (std::fabs(clip[3] - 1.0f) > 1e-6f || !(clip[2] >= 0.0f && clip[2] <= 1.0f)) return false;
        // Clip y points up and pixel y down: at height 720, clip y 1 gives pixel 0 and clip y -1
        // gives pixel 720.
        const float px = (clip[0] + 1.0f) * 0.5f * float(width), py = (1.0f - clip[1]) * 0.5f * float(height);
        const float wantX = (i & 1) ? float(width) : 0.0f, wantY = (i & 2) ? float(height) : 0.0f;
        if (!(std::fabs(px - wantX) <= kTolerance && std::fabs(py - wantY) <= kTolerance)) return false;
    }
    return true;
}

// With plain states the application surface drawn 1:1 over the whole of the only colour target
// writes each pixel with its texel, which a device copy does without a textured pass of the
// software rasteriser. Anything else that would change a pixel (a game shader, a channel left
// out, wireframe, another size, a transform that moves or scales it) keeps the draw.
bool CopyApplicationSurface(const SurfaceRecord& record, float x, float y, float w, float h) {
    DeviceTexture* target = g_RenderTargets.colour[0];
    DeviceTexture* surface = GR_Texture_Get_Device_Texture(record.texture);
    // A copy needs two different textures that both have a device object behind them; a target
    // that is the surface itself is left to the draw.
    if (!target || !surface || target == surface || !target->device || !surface->device) return false;
    for (int slot = 1; slot < 4; ++slot)
        if (g_RenderTargets.colour[slot]) return false;
    const DeviceStateBlock& states = g_DeviceState.current;
    if (g_ShaderState.current || g_ShaderState.pending || states.colourWriteMask != 15 || states.fillMode == 1 ||
        states.fillMode == 2)
        return false;
    // Both size pairs of the texture must equal the surface's own size, so that one texel stands
    // for one pixel with no scaling or padding between them.
    const Texture* texture = GR_Texture_Get(record.texture, false, false, false, false);
    if (!texture || texture->width != record.width || texture->height != record.height ||
        texture->textureWidth != record.width || texture->textureHeight != record.height)
        return false;
    // A 1280 by 720 surface passes only with a 1280 by 720 viewport at (0, 0) and a rectangle
    // whose corners land on that viewport's corners.
    if (g_Viewport.x != 0 || g_Viewport.y != 0 || g_Viewport.width != record.width ||
        g_Viewport.height != record.height || !LandsOnPixels(x, y, w, h, record.width, record.height))
        return false;
    // The copy itself may still fail, and its false makes the caller draw instead.
    return GR_D3D_Copy_Whole_Texture(target->device->texture, surface->device->texture);
}

}  // namespace

// No error is reported here for a missing surface; draw_surface calls Present first for that.
bool GR_Surface_Draw(int32_t id, float x, float y) { return GR_Texture_Draw(TextureOf(id), x, y); }

bool GR_Surface_Draw_Ext(int32_t id, float x, float y, float xScale, float yScale, float angle, int32_t colour,
                         float alpha) {
    return GR_Texture_Draw_Ext(TextureOf(id), 0, 0, x, y, xScale, yScale, angle * kDegreesToRadians, colour, alpha);
}

bool GR_Surface_Draw_Stretched(int32_t id, float x, float y, float width, float height, int32_t colour, float alpha) {
    const SurfaceRecord* record = GR_Surface_Get(id);
    // The negated comparisons refuse NaN along with zero and negative sizes, and the record's
    // sizes are tested because they divide below. A surface 320 wide stretched to 640 gets a scale
    // of 2.
    if (!record || !(width > 0) || !(height > 0) || record->width <= 0 || record->height <= 0) return false;
    return GR_Texture_Draw_Ext(record->texture, 0, 0, x, y, width / float(record->width),
                               height / float(record->height), 0, colour, alpha);
}

bool GR_Surface_Draw_Part(int32_t id, float left, float top, float width, float height, float x, float y,
                          float xScale, float yScale, int32_t colour, float alpha) {
    // The test is made here because draw_surface_part and its _ext form call straight in without
    // using Present.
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
    // The region comes in as edges but goes on as a corner and a size: edges 100 and 740 become
    // left 100 and width 640.
    return GR_Texture_Draw_Tiled(TextureOf(id), 0, 0, x, y, xScale, yScale, tileHorizontally, tileVertically,
                                 regionLeft, regionTop, regionRight - regionLeft, regionBottom - regionTop, colour,
                                 alpha);
}

void GR_Surface_Draw_Application(int32_t id, float x, float y, float width, float height, bool keepAspect,
                                 bool resetStates) {
    // Vertices queued earlier must reach the target under their own states and before the surface
    // covers them, since a device copy does not wait in the vertex queue.
    GR_VertexBuilder_Flush();
    const SurfaceRecord* record = GR_Surface_Get(g_ApplicationSurface.id);
    // No state has been changed yet, so this return leaves nothing to put back.
    if (!record || !GR_Texture_Get_Device_Texture(record->texture)) return;
    // The id only supplies the size that the aspect ratio is taken from; the picture drawn is that
    // of g_ApplicationSurface.
    const float sw = float(GR_Surface_Get_Width(id)), sh = float(GR_Surface_Get_Height(id));
    if (resetStates) {
        // These calls do not go through g_RenderStates, whose ApplyAll at the end brings back the
        // states it holds.
        for (int32_t state : kWindowDrawStatesOff) GR_D3D_Set_Render_State(state, 0);
    }
    float left = 0, top = 0, right = width, bottom = height;
    if (keepAspect && sw > 0 && sh > 0) {
        // At first, full is the height that the whole width would need. A 640 by 320 surface in a
        // 1000 by 1000 area needs 500, so it runs from 250 to 750 with equal bars above and below.
        const float aspect = sw / sh;
        float full = width / aspect;
        if (height > full) {
            top = (height - full) / 2;
            bottom = top + full;
        } else if (full > height) {
            // From here full is a width instead. A square surface in a 1200 by 800 area gets 800,
            // placed from 200 to 1000 with bars at the sides.
            full = aspect * height;
            left = (width - full) / 2;
            right = left + full;
        }
    }
    // The copy is tried only when the states were reset, because blending or an alpha test left on
    // could make the draw write something other than the plain texels. When it succeeds, the draw
    // is skipped.
    if (!resetStates ||
        !CopyApplicationSurface(*record, x + left, y + top, right - left, bottom - top)) {
        GR_Surface_Draw_Stretched(g_ApplicationSurface.id, x + left, y + top, right - left, bottom - top, kWhite, 1.0f);
    }
    // The stretched quad has to go out while the states are still off, so this flush must stay
    // ahead of ApplyAll.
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
    // The plain form has no colour or alpha arguments and uses white with the current draw alpha,
    // while the _ext form takes both from the script.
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
    // The two ones are the scales, so the part is drawn at its own size.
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
    // The angle is argument 9, in degrees. The four colours follow at 10 to 13 and the alpha comes
    // last.
    GR_Surface_Draw_General(Value_GetArgInt32(args, 0), Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2),
                            Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5),
                            Value_GetArgFloat(args, 6), Value_GetArgFloat(args, 7), Value_GetArgFloat(args, 8),
                            Value_GetArgFloat(args, 9), Value_GetArgInt32(args, 10), Value_GetArgInt32(args, 11),
                            Value_GetArgInt32(args, 12), Value_GetArgInt32(args, 13), Value_GetArgFloat(args, 14));
}

// draw_surface_tiled and its _ext form: over the whole current room.
void DrawTiled(RValue* args, float xScale, float yScale, int32_t colour, float alpha) {
    int32_t roomWidth = 0, roomHeight = 0;
    // Without a room size there is no region to fill. This comes before the surface test, so even
    // a missing surface goes unreported then.
    if (!View_RoomSize(&roomWidth, &roomHeight)) return;
    const int32_t id = Value_GetArgInt32(args, 0);
    if (!Present(id)) return;
    // The region runs from (0, 0) to the room's size with tiling on in both directions.
    GR_Surface_Draw_Tiled(id, Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2), xScale, yScale, true, true, 0, 0,
                          float(roomWidth), float(roomHeight), colour, alpha);
}

void draw_surface_tiled(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    DrawTiled(args, 1, 1, kWhite, GR_Draw_Get_Alpha());
}

void draw_surface_tiled_ext(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Arguments 0 to 2 are read inside DrawTiled, so only those that the plain form replaces with
    // defaults are read here.
    DrawTiled(args, Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4), Value_GetArgInt32(args, 5),
              Value_GetArgFloat(args, 6));
}

// The bodies never look at argc, so a row's count must cover the highest index its body reads,
// helpers included: draw_surface_general reads index 14 and lists 15.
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

// The table is private to this source, so other code reaches it through this span, whose length
// follows the array.
const std::span<const BuiltinFunctionRecord> SurfaceDraw_Builtins = kSurfaceDrawBuiltins;

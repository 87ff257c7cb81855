/*
 * Copies a rectangle between surfaces by drawing it as a textured quad, so target, states,
 * matrices and viewport must all be put back afterwards. Surface_Copy binds the destination and
 * sets the states, and GR_Surface_Copy_Region switches the view around the quad. The undoing runs
 * in the reverse order of the setup.
 */
#include "graphics/surfaces/SurfaceCopy.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/Display.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <cstring>

namespace {

constexpr int32_t kStateDepthTest = 1;
constexpr int32_t kStateBlendEnable = 12;

}  // namespace

void GR_Surface_Copy_Region(DeviceTexture* dest, int32_t x, int32_t y, DeviceTexture* source, int32_t sourceX,
                            int32_t sourceY, int32_t width, int32_t height) {
    // The source's sizes are divisors below. The destination only supplies the view's size, so the
    // caller must already have made it the target.
    if (!dest || !source || source->width <= 0 || source->height <= 0) return;
    // Vertices still queued belong to the old view and must go out before it changes; the second
    // flush does the same for the quad.
    GR_VertexBuilder_Flush();
    float saved[5][16];
    std::memcpy(saved, g_Matrices, sizeof saved);
    const DeviceViewport viewport = g_Viewport;
    GR_Set_Screen_View(0, 0, float(dest->width), float(dest->height), 0);
    const float left = float(x), top = float(y), right = float(x + width), bottom = float(y + height);
    const float sw = float(source->width), sh = float(source->height);
    // A piece 32 wide at sourceX 16 of a 64 wide texture spans 0.25 to 0.75.
    GR_Texture_Draw_Quad(source, left, top, right, top, right, bottom, left, bottom, float(sourceX) / sw,
                         float(sourceY) / sh, float(sourceX + width) / sw, float(sourceY + height) / sh, 0xFFFFFFFF,
                         0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    GR_VertexBuilder_Flush();
    std::memcpy(g_Matrices, saved, sizeof saved);
    GR_D3D_Set_Matrix(MATRIX_VIEW, saved[MATRIX_VIEW]);
    GR_D3D_Set_Matrix(MATRIX_PROJECTION, saved[MATRIX_PROJECTION]);
    GR_D3D_Set_Matrix(MATRIX_WORLD, saved[MATRIX_WORLD]);
    GR_D3D_Set_Viewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

void Surface_Copy(int32_t dest, int32_t x, int32_t y, int32_t source, int32_t left, int32_t top, int32_t width,
                  int32_t height) {
    const SurfaceRecord* to = GR_Surface_Get(dest);
    const SurfaceRecord* from = GR_Surface_Get(source);
    if (!to || !from) {
        Error_Report("Trying to use non-existing surface.");
        return;
    }
    // Nothing has been changed yet if this fails, so there is nothing to undo.
    if (!GR_Surface_Set_Target(0, dest)) return;
    g_RenderStates.PushState();
    // Blending stays on for every destination but surface 0, as the copies have always drawn.
    g_RenderStates.SetRenderState(kStateBlendEnable, uint32_t(dest));
    g_RenderStates.SetRenderState(kStateDepthTest, 0);
    const uint8_t savedNoCull = GR_NoCull;
    GR_NoCull = 1;
    GR_Surface_Copy_Region(GR_Texture_Get_Device_Texture(to->texture), x, y, GR_Texture_Get_Device_Texture(from->texture),
                           left, top, width, height);
    GR_NoCull = savedNoCull;
    g_RenderStates.PopState(false);
    GR_Surface_Reset_Target();
}

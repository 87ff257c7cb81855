/*
 * Holds the device transforms and passes changes on to the shaders. A setter flushes the batch,
 * copies the new matrices in, recomputes the products and ends in MatricesChanged, which hands the
 * table to the current shader and marks the matrix buffer dirty.
 */
#include "graphics/device/MatrixTable.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceStateBlock.h"
#include "graphics/device/Display.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"

#include <cstring>

float g_Matrices[5][16] = {};

namespace {

// The current game shader takes the whole table in its matrix uniform; the built-in pairs read the
// matrix buffer at their next draw.
void MatricesChanged() {
    if (const Shader* shader = g_ShaderState.current)
        GR_Shader_SetUniformMatrixArray(shader->builtinUniforms[SHADER_UNIFORM_MATRICES], 5, &g_Matrices[0][0]);
    g_DeviceState.dirty |= STATE_DIRTY_MATRICES;
}

}  // namespace

void GR_D3D_Get_Matrix(int index, float* out) {
    if (index >= 0 && index < 5) std::memcpy(out, g_Matrices[index], sizeof g_Matrices[0]);
}

void GR_D3D_Set_Matrix(int index, const float* matrix) {
    if (!g_Display.device || index < MATRIX_VIEW || index > MATRIX_WORLD) return;
    // The flush must precede the copy, or vertices already batched would be drawn with the new
    // matrix.
    GR_VertexBuilder_Flush();
    std::memcpy(g_Matrices[index], matrix, sizeof g_Matrices[0]);
    GR_Matrix_Multiply(g_Matrices[MATRIX_WORLD_VIEW], g_Matrices[MATRIX_WORLD], g_Matrices[MATRIX_VIEW]);
    // Reads the world-view product just computed, so the two multiplications cannot be swapped.
    GR_Matrix_Multiply(g_Matrices[MATRIX_WORLD_VIEW_PROJECTION], g_Matrices[MATRIX_WORLD_VIEW],
                       g_Matrices[MATRIX_PROJECTION]);
    MatricesChanged();
    // A world change leaves the cull planes valid; a new view or projection does not.
    if (index != MATRIX_WORLD) GR_CullPlanesDirty = true;
}

void GR_D3D_Set_Matrices(const float* world, const float* view, const float* projection) {
    if (!g_Display.device) return;
    GR_VertexBuilder_Flush();
    if (world) std::memcpy(g_Matrices[MATRIX_WORLD], world, sizeof g_Matrices[0]);
    if (view) std::memcpy(g_Matrices[MATRIX_VIEW], view, sizeof g_Matrices[0]);
    if (projection) std::memcpy(g_Matrices[MATRIX_PROJECTION], projection, sizeof g_Matrices[0]);
    if (view || projection) GR_CullPlanesDirty = true;
    // A new projection alone leaves world-view as it was, so only the final product is redone.
    if (world || view)
        GR_Matrix_Multiply(g_Matrices[MATRIX_WORLD_VIEW], g_Matrices[MATRIX_WORLD], g_Matrices[MATRIX_VIEW]);
    GR_Matrix_Multiply(g_Matrices[MATRIX_WORLD_VIEW_PROJECTION], g_Matrices[MATRIX_WORLD_VIEW],
                       g_Matrices[MATRIX_PROJECTION]);
    MatricesChanged();
}

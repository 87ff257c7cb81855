#include "graphics/drawing/DebugDrawFrame.h"

#include "graphics/device/Display.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/device/TransformMatrices.h"
#include "graphics/state/RenderStateManager.h"

#include <iterator>

namespace {

// Render states the window-space drawing turns off, and the one it turns on.
constexpr int32_t kDepthTest = 1, kCullMode = 8, kFog = 13, kFogMode = 21, kBlending = 12;
constexpr int32_t kSavedStates[] = {kDepthTest, kCullMode, kFogMode, kFog};
// Places depth 0 between the projection's near and far planes.
constexpr float kEyeDepth = 16000.0f;

struct SavedFrame {
    float view[16], projection[16];
    uint32_t states[std::size(kSavedStates)];
};
SavedFrame s_saved;

}  // namespace

void DebugDraw_Begin() {
    g_RenderStates.PushState();
    for (size_t i = 0; i < std::size(kSavedStates); ++i) s_saved.states[i] = g_RenderStates.GetRenderState(kSavedStates[i]);
    GR_D3D_Get_Matrix(MATRIX_VIEW, s_saved.view);
    GR_D3D_Get_Matrix(MATRIX_PROJECTION, s_saved.projection);
    const int32_t width = GR_Window_Get_Width(), height = GR_Window_Get_Height();
    float world[16], view[16], projection[16];
    GR_Matrix_Identity(world);
    // Pixel (0, 0) is the window's top-left corner; the small shift puts pixel centres on texels.
    GR_Matrix_Identity(view);
    if (width > 0 && height > 0) {
        view[12] = -float(width / 2) - 1.0f / float(width);
        view[13] = 1.0f / float(height) - float(height / 2);
    }
    view[14] = kEyeDepth;
    GR_Matrix_Build_Ortho(projection, float(width), -float(height), 1.0f, 32000.0f);
    GR_D3D_Set_Matrices(world, view, projection);
    for (int32_t state : kSavedStates) g_RenderStates.SetRenderState(state, 0);
    g_RenderStates.SetRenderState(kBlending, 1);
}

void DebugDraw_End() {
    for (size_t i = 0; i < std::size(kSavedStates); ++i) g_RenderStates.SetRenderState(kSavedStates[i], s_saved.states[i]);
    g_RenderStates.SetRenderState(kBlending, 1);
    GR_D3D_Set_Matrices(nullptr, s_saved.view, s_saved.projection);
    g_RenderStates.PopState(false);
}

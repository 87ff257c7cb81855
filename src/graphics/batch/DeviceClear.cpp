#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceStateBlock.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/Display.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"

#include <cstring>

using namespace platform;

namespace {

int32_t s_clears = 0;

struct SavedMatrices {
    float m[3][16];
};

// Identity world, view and projection, so that a quad at -1..1 covers the viewport.
SavedMatrices UseIdentityMatrices() {
    SavedMatrices saved;
    float identity[16];
    GR_Matrix_Identity(identity);
    for (int i = 0; i < 3; ++i) {
        GR_D3D_Get_Matrix(i, saved.m[i]);
        GR_D3D_Set_Matrix(i, identity);
        GR_Set_View_Dirty();
    }
    return saved;
}

void RestoreMatrices(const SavedMatrices& saved) {
    for (int i = 0; i < 3; ++i) {
        GR_D3D_Set_Matrix(i, saved.m[i]);
        GR_Set_View_Dirty();
    }
}

// A clear of part of the target: a quad over the viewport that writes colour and depth as asked.
void ClearByDrawing(uint32_t colour, float depth, uint32_t flags, DeviceTexture* const* targets, int count) {
    const SavedMatrices saved = UseIdentityMatrices();
    GR_D3D_Push_State_Block();
    GR_D3D_Set_Render_State(8, 0);
    GR_D3D_Set_Render_State(5, 0);
    GR_D3D_Set_Render_State(12, 0);
    GR_D3D_Set_Render_State(24, (flags & 1) ? 15 : 0);
    if (flags & 2) {
        GR_D3D_Set_Render_State(1, 1);
        GR_D3D_Set_Render_State(9, 8);
        GR_D3D_Set_Render_State(4, 1);
    } else {
        GR_D3D_Set_Render_State(1, 0);
    }
    // The quad is drawn by the built-in pair whatever game shader is current.
    const ShaderState before = g_ShaderState;
    Shader_SetPending(nullptr);
    if (g_ShaderState.pendingChange) Shader_Apply();
    // Each target is cleared alone on a level of its own; when no level is left, only the bound
    // targets are drawn over, and no level that belongs to someone else is popped.
    const bool perTarget = count > 1 && GR_RenderTarget_Push();
    for (int i = 0; i < (perTarget ? count : 1); ++i) {
        if (perTarget) GR_RenderTarget_Set(0, targets[i]);
        auto* v = reinterpret_cast<VertexColour*>(
            GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_STRIP, nullptr, VERTEX_FORMAT_COLOUR, 4));
        static constexpr float kCorners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (int c = 0; c < 4; ++c) v[c] = {kCorners[c][0], kCorners[c][1], depth, colour};
        GR_VertexBuilder_Flush();
    }
    if (perTarget) GR_RenderTarget_Pop();
    RestoreMatrices(saved);
    GR_D3D_Pop_State_Block();
    Shader_SetPending(before.current);
    if (g_ShaderState.pendingChange) Shader_Apply();
    Shader_SetPending(before.pending);
}

}  // namespace

void GR_D3D_Clear(uint32_t colour, float depth, int32_t stencil, uint32_t flags) {
    if (!g_Display.device || flags == 0) return;
    DeviceTexture* targets[4];
    int count = 0;
    // Binding the set made its targets resident; making them resident again here would resolve a
    // multisampled target before the clear lands in it.
    for (DeviceTexture* target : g_RenderTargets.colour)
        if (target && target->device && target->device->targetView) targets[count++] = target;
    const int32_t width = count ? targets[0]->width : g_Display.backBufferWidth;
    const int32_t height = count ? targets[0]->height : g_Display.backBufferHeight;
    const DeviceViewport& v = g_Viewport;
    if (v.x == 0 && v.y == 0 && v.width == width && v.height == height) {
        GR_D3D_Push_State_Block();
        GR_D3D_Set_Render_State(24, 15);
        if (flags & 1) {
            float rgba[4];
            for (int i = 0; i < 4; ++i) rgba[i] = float((colour >> (8 * i)) & 0xff) / 255.0f;
            if (count == 0 && g_Display.backBufferView) g_Display.context->ClearRenderTargetView(g_Display.backBufferView, rgba);
            for (int i = 0; i < count; ++i) g_Display.context->ClearRenderTargetView(targets[i]->device->targetView, rgba);
        }
        if ((flags & 2) && GR_RenderTarget_Depth_View())
            g_Display.context->ClearDepthStencilView(GR_RenderTarget_Depth_View(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL,
                                                     depth, uint8_t(stencil));
        GR_D3D_Pop_State_Block();
    } else {
        ClearByDrawing(colour, depth, flags, targets, count);
    }
    ++s_clears;
}

int32_t GR_D3D_Clear_Count() { return s_clears; }

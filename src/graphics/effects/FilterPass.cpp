// What a filter does around its layer's drawing: the single-layer redirection into a temporary
// surface, and the pass of the filter's shader over a whole target.
#include "graphics/effects/EffectInfo.h"
#include "graphics/effects/EffectsManager.h"
#include "graphics/effects/FilterHost.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/cameras/Camera.h"
#include "graphics/cameras/CameraManager.h"
#include "graphics/device/Display.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/device/TransformMatrices.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/surfaces/SurfaceDraw.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/code/VariableNames.h"
#include "runtime/instances/EventContext.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/Value.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cstring>
#include <vector>

namespace {

// Render states and sampler kinds the pass sets.
enum : int32_t {
    kDepthTest = 1, kDepthWrite = 4, kSourceBlend = 6, kDestinationBlend = 7, kCull = 8, kBlending = 12,
    kColourWriteMask = 24, kSeparateAlpha = 33, kSourceAlphaBlend = 34, kDestinationAlphaBlend = 35,
};
enum : int32_t { kMagFilter = 0, kMinFilter = 1, kAddressU = 2, kAddressV = 3 };
enum : uint32_t { kBlendOne = 2, kBlendSourceAlpha = 5, kBlendInverseSourceAlpha = 6, kBlendInverseDestinationAlpha = 8 };

// The render-target orientation sign: y grows downwards on every target here.
constexpr float kOrientationSign = 1;

bool InMainDrawPass() { return Event_Context.type == 8 && Event_Context.number == 0; }

// A camera's projection as the device receives it and back: the y axis flipped.
void FlipY(float* m) {
    for (int r = 0; r < 4; ++r) m[4 * r + 1] = -m[4 * r + 1];
}

// The world matrix, and the view and projection through the current camera when there is one.
void RestoreView(const float* world, const float* view, const float* projection) {
    GR_D3D_Set_Matrix(MATRIX_WORLD, world);
    if (CCamera* camera = g_CameraManager.active) {
        camera->SetViewMat(view);
        camera->SetProjMat(projection);
        camera->Apply();
        return;
    }
    float device[16];
    std::memcpy(device, projection, sizeof device);
    FlipY(device);
    GR_D3D_Set_Matrices(nullptr, view, device);
}

void SetIdentityMatrices() {
    float identity[16];
    GR_Matrix_Identity(identity);
    GR_D3D_Set_Matrices(identity, identity, identity);
}

float Reciprocal(float size) { return size < 1 ? 0.0f : 1.0f / size; }

int32_t TextureOfHandle(int64_t handle) {
    if (GR_Texture_HandleIsIndex(handle)) return int32_t(handle);
    const uint8_t* entry = TexturePageEntry_FromHandle(handle);
    return entry ? TexturePageEntry_Read(entry).texturePage : -1;
}

// A sampler parameter: frame 0 of the sprite bound to the parameter's stage with its sampling
// options, and its size sent; a sprite that does not exist, or a vector or skeleton one, binds nothing.
void BindSprite(const EffectParameterInfo& p, int32_t stage, int32_t dimensions, int32_t texelSize, int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite || sprite->type != SPRITE_TYPE_BITMAP || stage < 0) return;
    const int32_t texture = TextureOfHandle(sprite->GetFrameTexture(0));
    if (texture < 0 || !GR_Texture_Request_Load(texture, false, false, false, true)) return;
    GR_VertexBuilder_Flush();
    GR_D3D_Set_Texture(stage, GR_Texture_Get_Device_Texture(texture));
    const float width = float(sprite->width), height = float(sprite->height);
    GR_Shader_SetUniformF(dimensions, 2, width, height, 0, 0);
    GR_Shader_SetUniformF(texelSize, 2, Reciprocal(width), Reciprocal(height), 0, 0);
    const uint32_t address = p.optionRepeat ? 0 : 1, filter = p.optionFilter ? 1 : 0;
    g_RenderStates.SetSamplerState(stage, kAddressU, address);
    g_RenderStates.SetSamplerState(stage, kAddressV, address);
    g_RenderStates.SetSamplerState(stage, kMagFilter, filter);
    g_RenderStates.SetSamplerState(stage, kMinFilter, filter);
}

// An array value as the uniform's numbers: floats for float parameters, ints for the others.
void SendArray(const EffectParameterInfo& p, int32_t handle, const RValue* value) {
    const RefDynamicArrayOfRValue* array = value->array;
    const int32_t count = array ? array->length : 0;
    if (count <= 0) return;
    if (p.type == EFFECT_PARAMETER_FLOAT) {
        std::vector<float> values(size_t(count), 0.0f);
        for (int32_t i = 0; i < count; ++i) values[size_t(i)] = float(Value_ToReal(&array->items[i]));
        GR_Shader_SetUniformFArray(handle, count, values.data());
    } else {
        std::vector<int32_t> values(size_t(count), 0);
        for (int32_t i = 0; i < count; ++i) values[size_t(i)] = Value_ToInt32(&array->items[i]);
        GR_Shader_SetUniformIArray(handle, count, values.data());
    }
}

// The host's parameter members as the shader's uniforms and samplers, in info order.
void SendParameters(const FilterHost& host) {
    if (!host.effectInfo) return;
    const std::vector<EffectParameterInfo>& parameters = host.effectInfo->parameters;
    for (size_t i = 0; i < parameters.size() && i < host.parameterHandles.size(); ++i) {
        const EffectParameterInfo& p = parameters[i];
        const int id = Variable_Find(p.name.c_str());
        const RValue* value = id < 0 ? nullptr : host.FindMember(id);
        if (!value || Value_Kind(value) == VALUE_UNSET) continue;
        const int32_t handle = host.parameterHandles[i];
        if (Value_Kind(value) == VALUE_ARRAY) {
            SendArray(p, handle, value);
        } else if (p.type == EFFECT_PARAMETER_FLOAT) {
            GR_Shader_SetUniformF(handle, 1, Value_ToReal(value), 0, 0, 0);
        } else if (p.type == EFFECT_PARAMETER_SAMPLER) {
            BindSprite(p, handle, host.dimensionHandles[i], host.texelSizeHandles[i], Value_ToInt32(value));
        } else {
            GR_Shader_SetUniformI(handle, 1, Value_ToInt32(value), 0, 0, 0);
        }
    }
}

// Whether the host's single-layer member is true.
bool SingleLayer(const FilterHost& host) {
    const int id = Variable_Find("ovAffectsSingleLayerOnly");
    const RValue* value = id < 0 ? nullptr : host.FindMember(id);
    return value && Value_Kind(value) != VALUE_UNSET && Value_ToBool(value);
}

// Surface `source` drawn over the whole of the current target.
void DrawOver(int32_t source, float width, float height) {
    GR_Surface_Draw_Ext(source, -1, kOrientationSign, 2 / width, -2 * kOrientationSign / height, 0, 0xFFFFFF, 1);
    GR_VertexBuilder_Flush();
}

}  // namespace

void FilterHost::LayerBegin() {
    if (!InMainDrawPass() || !SingleLayer(*this)) return;
    int32_t width = g_Display.drawingWidth, height = g_Display.drawingHeight;
    if (const int32_t target = GR_Surface_Get_Target(); target >= 0 && GR_Surface_Exists(target)) {
        width = GR_Surface_Get_Width(target);
        height = GR_Surface_Get_Height(target);
    }
    passSurface = g_EffectsManager.GetTempSurface(width, height);
    if (passSurface < 0) return;
    GR_D3D_Get_Matrix(MATRIX_WORLD, savedWorld);
    GR_D3D_Get_Matrix(MATRIX_VIEW, savedView);
    GR_D3D_Get_Matrix(MATRIX_PROJECTION, savedProjection);
    FlipY(savedProjection);
    if (!GR_Surface_Set_Target(0, passSurface)) {
        g_EffectsManager.ReleaseTempSurface(passSurface);
        passSurface = -1;
        return;
    }
    GR_Draw_Clear_Alpha(0, 0);
    RestoreView(savedWorld, savedView, savedProjection);
    g_RenderStates.PushState();
    // Alpha that accumulates coverage, so that the composite can treat the surface as premultiplied.
    if (g_RenderStates.GetRenderState(kSeparateAlpha) == 0 &&
        g_RenderStates.GetRenderState(kSourceBlend) == kBlendSourceAlpha &&
        g_RenderStates.GetRenderState(kDestinationBlend) == kBlendInverseSourceAlpha) {
        g_RenderStates.SetRenderState(kSeparateAlpha, 1);
        g_RenderStates.SetRenderState(kSourceAlphaBlend, kBlendInverseDestinationAlpha);
        g_RenderStates.SetRenderState(kDestinationAlphaBlend, kBlendOne);
    }
}

void FilterHost::LayerEnd() {
    if (!InMainDrawPass()) return;
    const int32_t source = GR_Surface_Get_Target();
    if (source < 0 || !GR_Surface_Exists(source)) return;
    const float width = float(GR_Surface_Get_Width(source)), height = float(GR_Surface_Get_Height(source));
    const bool single = passSurface != -1;
    int32_t copy = -1;
    if (single) {
        g_RenderStates.PopState(false);
        GR_Surface_Reset_Target();
        RestoreView(savedWorld, savedView, savedProjection);
    } else {
        copy = g_EffectsManager.GetTempSurface(int32_t(width), int32_t(height));
        if (copy < 0) return;
    }

    Shader* previousShader = g_ShaderState.pending;
    g_RenderStates.PushState();
    float world[16], view[16], projection[16];
    GR_D3D_Get_Matrix(MATRIX_WORLD, world);
    GR_D3D_Get_Matrix(MATRIX_VIEW, view);
    GR_D3D_Get_Matrix(MATRIX_PROJECTION, projection);
    const float depth = GR_Depth;
    const CCamera* camera = g_CameraManager.active;
    const float camX = camera ? camera->x : 0, camY = camera ? camera->y : 0;

    if (!single) GR_Surface_Set_Target(0, copy);
    Shader_SetPending(filterShader);
    Shader_Apply();
    g_RenderStates.SetRenderState(kDepthTest, 0);
    g_RenderStates.SetRenderState(kDepthWrite, 0);
    g_RenderStates.SetRenderState(kBlending, 0);
    g_RenderStates.SetRenderState(kColourWriteMask, 0xF);
    g_RenderStates.SetRenderState(kCull, 0);
    SetIdentityMatrices();

    const float seconds = float(double(elapsed) / 1000000.0);
    GR_Shader_SetUniformF(uniforms[VTIME], 1, seconds, 0, 0, 0);
    GR_Shader_SetUniformF(uniforms[PTIME], 1, seconds, 0, 0, 0);
    GR_Shader_SetUniformF(uniforms[SURFACE_DIMENSIONS], 2, width, height, 0, 0);
    GR_Shader_SetUniformF(uniforms[SURFACE_TEXEL_SIZE], 2, Reciprocal(width), Reciprocal(height), 0, 0);
    GR_Shader_SetUniformF(uniforms[CAM_OFFSET], 2, camX, camY, 0, 0);
    GR_Shader_SetUniformF(uniforms[PREMULTIPLY_ALPHA], 1, single ? 1 : 0, 0, 0, 0);
    SendParameters(*this);

    if (single) {
        g_RenderStates.SetRenderState(kBlending, 1);
        g_RenderStates.SetRenderState(kSeparateAlpha, 0);
        g_RenderStates.SetRenderState(kSourceBlend, kBlendOne);
        g_RenderStates.SetRenderState(kDestinationBlend, kBlendInverseSourceAlpha);
        // The device blends alpha by the alpha factors whether or not they are switched on.
        g_RenderStates.SetRenderState(kSourceAlphaBlend, kBlendOne);
        g_RenderStates.SetRenderState(kDestinationAlphaBlend, kBlendInverseSourceAlpha);
    }
    GR_Depth = 0;
    DrawOver(source, width, height);

    if (single) {
        g_EffectsManager.ReleaseTempSurface(passSurface);
        passSurface = -1;
    } else {
        // The filtered copy replaces the target, drawn without the shader and without blending.
        GR_Surface_Reset_Target();
        SetIdentityMatrices();
        Shader_SetPending(nullptr);
        Shader_Apply();
        DrawOver(copy, width, height);
        g_EffectsManager.ReleaseTempSurface(copy);
    }

    // The stages the parameters bound get their textures back too.
    g_RenderStates.PopState(true);
    Shader_SetPending(previousShader);
    Shader_Apply();
    GR_Depth = depth;
    GR_D3D_Set_Matrices(world, view, projection);
}

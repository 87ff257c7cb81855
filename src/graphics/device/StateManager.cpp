/*
 * Turns the current device state block into Direct3D 11 objects and binds them. The flush takes
 * one copy of the dirty bits and hands each marked group to the function that remakes or uploads
 * it. Constant buffers go out on a full flush only, and the bytes last sent are kept so that an
 * unchanged block costs no upload, just the bind. Releasing drops the objects together with those
 * remembered bytes, and a reset puts the block back and then applies every wanted state again.
 */
#include "graphics/device/StateManager.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"

#include <cfloat>
#include <cstring>
#include <vector>

using namespace platform;

// Value-initialised, so each pointer starts null; EnsureConstantBuffer reads null as not made yet.
StateManager g_StateManager{};
// Ambient black; light 0 red and the others black, all off.
DeviceLightState g_DeviceLights{{0.0f, 0.0f, 0.0f, 1.0f}, {{false, 0, {}, 0.0f, {1.0f, 0.0f, 0.0f, 0.0f}}}};

namespace {

// Sampler kinds 5 to 7 arrive as the bits of a float in an integer: 0x3F800000 becomes 1.0.
// Copying the bytes avoids both a numeric conversion and an aliasing violation.
float AsFloat(int32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A constant buffer of `bytes`, made on first need.
bool EnsureConstantBuffer(ID3D11Buffer** buffer, UINT bytes) {
    // A buffer that exists is kept whatever `bytes` says, so one pointer has to be used with one
    // size until it is released.
    if (*buffer) return true;
    D3D11_BUFFER_DESC desc{};
    // Direct3D 11 wants a constant buffer's size to be a multiple of 16, which the uploaded blocks
    // must keep to; the matrices take 48 x 4 = 192 bytes.
    desc.ByteWidth = bytes;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    GR_D3D_CHECK(g_Display.device->CreateBuffer(&desc, nullptr, buffer), "GR_D3D_Device->CreateBuffer");
    return *buffer != nullptr;
}

// The bytes each built-in constant buffer holds, forgotten with the buffers. A block equal to them
// is not sent again: a view set back after drawing to a surface, or a built-in pair drawing after
// a game shader, asks for the same matrices, and every upload costs the software rasteriser work
// on the main thread.
struct SentConstants {
    // An empty vector means nothing has been sent to that buffer yet, so the next upload goes
    // through.
    std::vector<uint8_t> matrices, vertexMaterial, lights, pixelMaterial;
};
SentConstants s_sent;

// Skipping the upload does not skip the bind: the slot holds this buffer after the call, whatever
// was bound there before.
void Upload(ID3D11Buffer** buffer, std::vector<uint8_t>& sent, const void* data, UINT bytes, bool vertex, UINT slot) {
    if (!EnsureConstantBuffer(buffer, bytes)) return;
    const auto* from = static_cast<const uint8_t*>(data);
    // The size is compared first, so memcmp never reads past the end of `sent`, which is empty
    // before the first upload.
    if (sent.size() != bytes || std::memcmp(sent.data(), from, bytes) != 0) {
        // The null box replaces the whole buffer, so `data` must supply as many bytes as the
        // buffer was made with.
        g_Display.context->UpdateSubresource(*buffer, 0, nullptr, data, 0, 0);
        sent.assign(from, from + bytes);
    }
    if (vertex)
        g_Display.context->VSSetConstantBuffers(slot, 1, buffer);
    else
        g_Display.context->PSSetConstantBuffers(slot, 1, buffer);
}

void SendConstantBuffers(uint32_t dirty) {
    StateManager& m = g_StateManager;
    const DeviceStateBlock& b = g_DeviceState.current;
    if (dirty & STATE_DIRTY_MATRICES) {
        // World at float 0, world-view at 16 and world-view-projection at 32; the vertex shader's
        // buffer has to declare them in this order.
        float matrices[48];
        std::memcpy(matrices, g_Matrices[MATRIX_WORLD], 64);
        std::memcpy(matrices + 16, g_Matrices[MATRIX_WORLD_VIEW], 64);
        // The third block overlaps neither operand, as GR_Matrix_Multiply requires.
        GR_Matrix_Multiply(matrices + 32, g_Matrices[MATRIX_WORLD_VIEW], g_Matrices[MATRIX_PROJECTION]);
        Upload(&m.matrixBuffer, s_sent.matrices, matrices, sizeof matrices, true, 0);
    }
    if (dirty & STATE_DIRTY_VERTEX_MATERIAL) {
        const VertexMaterialBuffer material = GR_D3D_Vertex_Material(b);
        Upload(&m.vertexMaterialBuffer, s_sent.vertexMaterial, &material, sizeof material, true, 1);
    }
    if (dirty & STATE_DIRTY_LIGHTS) {
        const LightBuffer lights = GR_D3D_Light_Buffer(g_DeviceLights.ambient, g_DeviceLights.lights);
        Upload(&m.lightBuffer, s_sent.lights, &lights, sizeof lights, true, 2);
    }
    if (dirty & STATE_DIRTY_PIXEL_MATERIAL) {
        const PixelMaterialBuffer material = GR_D3D_Pixel_Material(b);
        Upload(&m.pixelMaterialBuffer, s_sent.pixelMaterial, &material, sizeof material, false, 0);
    }
}

void SendBlend() {
    const DeviceStateBlock& b = g_DeviceState.current;
    // A state object cannot be altered once made, so a change means a new one. The old reference
    // has to go first, because creation overwrites the pointer.
    SafeRelease(g_StateManager.blend);
    D3D11_BLEND_DESC desc{};
    D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[0];
    target.BlendEnable = b.alphaBlendEnable;
    target.SrcBlend = GR_D3D_Blend_Factor(b.sourceBlend);
    target.DestBlend = GR_D3D_Blend_Factor(b.destinationBlend);
    target.BlendOp = D3D11_BLEND_OP_ADD;
    target.SrcBlendAlpha = GR_D3D_Blend_Factor_Alpha(b.sourceBlendAlpha);
    target.DestBlendAlpha = GR_D3D_Blend_Factor_Alpha(b.destinationBlendAlpha);
    target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    // Bits 1, 2, 4 and 8 are red, green, blue and alpha: a mask of 7 writes colour and leaves the
    // target's alpha as it was.
    target.RenderTargetWriteMask = uint8_t(b.colourWriteMask & 15);
    GR_D3D_CHECK(g_Display.device->CreateBlendState(&desc, &g_StateManager.blend), "GR_D3D_Device->CreateBlendState");
    static constexpr float kNoFactor[4] = {0, 0, 0, 0};
    g_Display.context->OMSetBlendState(g_StateManager.blend, kNoFactor, 0xFFFFFFFFu);
}

void SendDepthStencil() {
    const DeviceStateBlock& b = g_DeviceState.current;
    SafeRelease(g_StateManager.depthStencil);
    D3D11_DEPTH_STENCIL_DESC desc{};
    desc.DepthEnable = b.depthTestEnable;
    desc.DepthWriteMask = b.depthWriteEnable ? D3D11_DEPTH_WRITE_MASK_ALL : D3D11_DEPTH_WRITE_MASK_ZERO;
    desc.DepthFunc = GR_D3D_Compare_Func(b.depthFunction);
    desc.StencilEnable = b.stencilEnable;
    desc.StencilReadMask = uint8_t(b.stencilReadMask & 0xff);
    desc.StencilWriteMask = uint8_t(b.stencilWriteMask & 0xff);
    const D3D11_DEPTH_STENCILOP_DESC face{GR_D3D_Stencil_Op(b.stencilFailOp), GR_D3D_Stencil_Op(b.stencilDepthFailOp),
                                          GR_D3D_Stencil_Op(b.stencilPassOp), GR_D3D_Compare_Func(b.stencilFunction)};
    // Both faces share one set of operations, so a triangle's winding makes no difference to the
    // stencil.
    desc.FrontFace = desc.BackFace = face;
    GR_D3D_CHECK(g_Display.device->CreateDepthStencilState(&desc, &g_StateManager.depthStencil),
                 "GR_D3D_Device->CreateDepthStencilState");
    // The reference value belongs to the bind and not to the object, so changing it also needs the
    // depth-stencil bit raised.
    g_Display.context->OMSetDepthStencilState(g_StateManager.depthStencil, UINT(b.stencilReference));
}

void SendRasterizer() {
    const DeviceStateBlock& b = g_DeviceState.current;
    SafeRelease(g_StateManager.rasterizer);
    D3D11_RASTERIZER_DESC desc{};
    desc.FillMode = b.fillMode == 1 || b.fillMode == 2 ? D3D11_FILL_WIREFRAME : D3D11_FILL_SOLID;
    // FrontCounterClockwise stays 0 from the cleared description, so clockwise triangles are the
    // front faces that mode 1 drops and mode 2 keeps.
    desc.CullMode = b.cullMode == 1 ? D3D11_CULL_FRONT : b.cullMode == 2 ? D3D11_CULL_BACK : D3D11_CULL_NONE;
    desc.DepthClipEnable = 1;
    // With the scissor test on in every state made here, nothing outside the bound scissor
    // rectangle is drawn, so a rectangle must be set for anything to show.
    desc.ScissorEnable = 1;
    GR_D3D_CHECK(g_Display.device->CreateRasterizerState(&desc, &g_StateManager.rasterizer),
                 "GR_D3D_Device->CreateRasterizerState");
    g_Display.context->RSSetState(g_StateManager.rasterizer);
}

}  // namespace

void GR_D3D_Set_Sampler_State(int32_t stage, int32_t kind, int32_t value) {
    if (stage < 0 || stage >= kSamplerStages) return;
    DeviceStateBlock& b = g_DeviceState.current;
    switch (kind) {
    case 0: b.magFilter[stage] = value; break;
    case 1: b.minFilter[stage] = value; break;
    case 2: b.addressU[stage] = value; break;
    case 3: b.addressV[stage] = value; break;
    case 4: b.mipFilter[stage] = value; break;
    case 5: b.minLod[stage] = AsFloat(value); break;
    case 6: b.maxLod[stage] = AsFloat(value); break;
    case 7: b.mipLodBias[stage] = AsFloat(value); break;
    case 8: b.maxAnisotropy[stage] = value; break;
    default: return;
    }
    // The value is stored even when no texture is recorded; then the existing sampler object stays
    // in use until something else marks the stage.
    if (g_RenderStates.textures[stage]) g_DeviceState.dirty |= STATE_DIRTY_SAMPLER_0 << stage;
}

// The result is one past the highest stage remade. With stages 0 and 3 dirty it is 4, and the
// caller binds 1 and 2 again as they are.
int32_t GR_D3D_StateManager_Update_Samplers() {
    const DeviceStateBlock& b = g_DeviceState.current;
    int32_t count = 0;
    for (int32_t stage = 0; stage < kSamplerStages; ++stage) {
        const uint32_t bit = STATE_DIRTY_SAMPLER_0 << stage;
        if (!(g_DeviceState.dirty & bit)) continue;
        SafeRelease(g_StateManager.samplers[stage]);
        D3D11_SAMPLER_DESC desc{};
        // Direct3D keeps the linear choices in separate bits: mip 0x1, mag 0x4, min 0x10. Linear
        // mag and min with point mip give 0x14. A mip filter of 2 overrides the other two
        // settings.
        desc.Filter = b.mipFilter[stage] == 2
                          ? D3D11_FILTER_ANISOTROPIC
                          : D3D11_FILTER((b.magFilter[stage] == 1 ? 0x4 : 0) | (b.minFilter[stage] == 1 ? 0x10 : 0) |
                                         (b.mipFilter[stage] == 1 ? 0x1 : 0));
        desc.AddressU = b.addressU[stage] ? D3D11_TEXTURE_ADDRESS_CLAMP : D3D11_TEXTURE_ADDRESS_WRAP;
        desc.AddressV = b.addressV[stage] ? D3D11_TEXTURE_ADDRESS_CLAMP : D3D11_TEXTURE_ADDRESS_WRAP;
        desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        desc.MipLODBias = b.mipLodBias[stage];
        desc.MaxAnisotropy = UINT(b.maxAnisotropy[stage]);
        desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
        desc.MinLOD = b.minLod[stage];
        // At feature level 9_3 and below the stored upper limit is ignored and the range left
        // open.
        desc.MaxLOD = g_Display.featureLevel <= D3D_FEATURE_LEVEL_9_3 ? FLT_MAX : b.maxLod[stage];
        GR_D3D_Check_HResult(g_Display.device->CreateSamplerState(&desc, &g_StateManager.samplers[stage]), "", "", 0);
        g_DeviceState.dirty &= ~bit;
        count = stage + 1;
    }
    return count;
}

void GR_D3D_StateManager_Flush(bool full) {
    const uint32_t dirty = g_DeviceState.dirty;
    // Without a device the bits stay set, so the first flush after it exists sends them.
    if (!dirty || !g_Display.device) return;
    if (full) SendConstantBuffers(dirty);
    if (dirty & STATE_DIRTY_BLEND) SendBlend();
    if (dirty & STATE_DIRTY_DEPTH_STENCIL) SendDepthStencil();
    if (dirty & STATE_DIRTY_RASTERIZER) SendRasterizer();
    if (dirty & (0xffu * STATE_DIRTY_SAMPLER_0)) {
        const int32_t count = GR_D3D_StateManager_Update_Samplers();
        if (count > 0) g_Display.context->PSSetSamplers(0, UINT(count), g_StateManager.samplers);
    }
    // Computed from the copy taken at the start, so a bit raised by anything called above would be
    // lost here.
    g_DeviceState.dirty = full ? 0 : dirty & STATE_DIRTY_CONSTANT_BUFFERS;
}

void GR_D3D_StateManager_Release() {
    StateManager& m = g_StateManager;
    SafeRelease(m.blend);
    SafeRelease(m.rasterizer);
    SafeRelease(m.depthStencil);
    for (ID3D11SamplerState*& sampler : m.samplers) SafeRelease(sampler);
    SafeRelease(m.matrixBuffer);
    SafeRelease(m.lightBuffer);
    SafeRelease(m.pixelMaterialBuffer);
    SafeRelease(m.vertexMaterialBuffer);
    // A new buffer does not hold the old contents, so these bytes must be forgotten with the
    // buffers; otherwise an equal block would be taken as already sent.
    s_sent = {};
}

void GR_Reset_Render_States() {
    if (!g_Display.device) return;
    g_ShaderState.baseTextureStage = 0;
    GR_D3D_Reset_State_Block();
    g_RenderStates.SetRenderState(12, 1);
    GR_D3D_Set_Texture(0, nullptr);
    GR_Set_Tex_Filter_All(g_Display.linearFiltering);
    GR_VertexBuilder_Flush();
    // Last, so that it sends the states and filtering chosen above.
    g_RenderStates.ApplyAll();
}

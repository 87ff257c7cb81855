#pragma once

#include "platform/displaydevice/DeviceTypes.h"

#include <cstdint>

// The device-level copy of every render and sampler state the game sets, with the mask of what
// must reach the device before the next draw, and the constant-buffer contents of the built-in
// shaders made from it.

constexpr int kSamplerStages = 8;

struct DeviceStateBlock {
    int32_t sourceBlend, destinationBlend, sourceBlendAlpha, destinationBlendAlpha;
    int32_t colourWriteMask;
    uint8_t alphaBlendEnable, depthTestEnable;
    int32_t depthFunction;
    uint8_t depthWriteEnable, lightingEnable;
    int32_t cullMode, fillMode;
    int32_t magFilter[kSamplerStages], minFilter[kSamplerStages], mipFilter[kSamplerStages];
    int32_t addressU[kSamplerStages], addressV[kSamplerStages];
    float minLod[kSamplerStages], maxLod[kSamplerStages], mipLodBias[kSamplerStages];
    int32_t maxAnisotropy[kSamplerStages];
    uint8_t alphaTestEnable;
    int32_t alphaReference;
    uint8_t fogEnable;
    int32_t fogColour;
    float fogStart, fogEnd;
    uint8_t stencilEnable;
    int32_t stencilReference, stencilReadMask, stencilWriteMask, stencilFunction;
    int32_t stencilFailOp, stencilDepthFailOp, stencilPassOp;
};

// What must be sent before the next draw.
enum : uint32_t {
    STATE_DIRTY_MATRICES = 0x1,
    STATE_DIRTY_BLEND = 0x2,
    STATE_DIRTY_DEPTH_STENCIL = 0x4,
    STATE_DIRTY_RASTERIZER = 0x8,
    STATE_DIRTY_SAMPLER_0 = 0x10,  // << stage
    STATE_DIRTY_PIXEL_MATERIAL = 0x1000,
    STATE_DIRTY_VERTEX_MATERIAL = 0x2000,
    STATE_DIRTY_LIGHTS = 0x4000,
    // The constant buffers, which only draws with the built-in pairs upload.
    STATE_DIRTY_CONSTANT_BUFFERS = 0x7001,
};

// The current block, its one saved copy and the dirty mask (one owner: this module).
struct DeviceStateRecord {
    DeviceStateBlock current;
    DeviceStateBlock saved;
    uint32_t dirty;
    // Mirrors of block fields for readers outside the device code.
    bool depthTestEnable, fogEnable, lightingEnable;
    int32_t cullMode;
    // The data file's mode word (header word 11): from 2 on, depth test and depth write are apart.
    int32_t modeWord;
};
extern DeviceStateRecord g_DeviceState;

// Numbers the render-state manager sends, as device enumeration values.
platform::D3D11_BLEND GR_D3D_Blend_Factor(int32_t number);
platform::D3D11_BLEND GR_D3D_Blend_Factor_Alpha(int32_t number);
platform::D3D11_COMPARISON_FUNC GR_D3D_Compare_Func(int32_t number);
platform::D3D11_STENCIL_OP GR_D3D_Stencil_Op(int32_t number);

// Stores a render state of kind 0..35 (kinds 17 and 18 are floats in the same 32 bits) and marks
// what it changes; kinds without a field are ignored.
void GR_D3D_Set_Render_State(int32_t kind, int32_t value);
void GR_D3D_Reset_State_Block();
void GR_D3D_Push_State_Block();
void GR_D3D_Pop_State_Block();

// One light as the render-state manager keeps it for the device.
struct DeviceLight {
    bool enabled;
    int32_t kind;  // 0 directional, 1 point
    float vector[3];  // direction or position
    float range;
    float colour[4];
};

// The built-in shaders' constant buffers, laid out as they read them.
struct VertexMaterialBuffer {
    int32_t lightingEnable, fogEnable;
    float fogStart, fogReciprocalRange;
};
struct PixelMaterialBuffer {
    int32_t fogEnable;
    float fogColour[3];
    int32_t alphaTestEnable;
    float alphaReference;
    float pad[2];
};
struct LightBuffer {
    float ambient[4];
    float directional[8][8];
    float point[8][8];
};
static_assert(sizeof(VertexMaterialBuffer) == 16 && sizeof(PixelMaterialBuffer) == 32 && sizeof(LightBuffer) == 528);

VertexMaterialBuffer GR_D3D_Vertex_Material(const DeviceStateBlock& block);
PixelMaterialBuffer GR_D3D_Pixel_Material(const DeviceStateBlock& block);
LightBuffer GR_D3D_Light_Buffer(const float ambient[4], const DeviceLight lights[8]);

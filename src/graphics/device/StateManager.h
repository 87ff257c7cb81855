#pragma once

#include "graphics/device/DeviceStateBlock.h"
#include "platform/displaydevice/DisplayDevice.h"

// The device objects made from the device state block: blend, depth-stencil and rasterizer states,
// one sampler per stage, and the built-in shaders' four constant buffers. Each is made again only
// when its dirty bit says the block changed. Main thread only.

struct StateManager {
    platform::ID3D11BlendState* blend;
    platform::ID3D11RasterizerState* rasterizer;
    platform::ID3D11DepthStencilState* depthStencil;
    platform::ID3D11SamplerState* samplers[kSamplerStages];
    platform::ID3D11Buffer* matrixBuffer;          // vertex slot 0
    platform::ID3D11Buffer* lightBuffer;           // vertex slot 2
    platform::ID3D11Buffer* pixelMaterialBuffer;   // pixel slot 0
    platform::ID3D11Buffer* vertexMaterialBuffer;  // vertex slot 1
};
extern StateManager g_StateManager;

// The lights the built-in lit shader reads, and the ambient colour.
struct DeviceLightState {
    float ambient[4];
    DeviceLight lights[8];
};
extern DeviceLightState g_DeviceLights;

// Stores a sampler state (kinds 0-8 of stages 0-7; kinds 5-7 are floats in the same bits); the
// stage is marked for a new sampler only while a texture is recorded for it.
void GR_D3D_Set_Sampler_State(int32_t stage, int32_t kind, int32_t value);
// Sends what is dirty. Full when a built-in pair draws: then the constant buffers go too;
// otherwise their bits stay set for the next built-in draw.
void GR_D3D_StateManager_Flush(bool full);
// Remakes the samplers of dirty stages; the number of stages to bind.
int32_t GR_D3D_StateManager_Update_Samplers();
void GR_D3D_StateManager_Release();
// Device state back to its start, then every wanted state sent (nothing without a device).
void GR_Reset_Render_States();

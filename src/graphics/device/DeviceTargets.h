#pragma once

#include "graphics/device/DeviceTexture.h"
#include "platform/displaydevice/DisplayDevice.h"

#include <cstdint>

// The device side of textures and render targets: the device objects behind a texture record
// (made on first use, dropped on device loss), the texture bound at each pixel-shader stage, the
// default white texture, the frame render target the game draws into, the render-target set with
// the back buffer as its fallback, and the viewport.

struct DeviceTextureObjects {
    platform::ID3D11Texture2D* texture = nullptr;  // the resolve target of a multisampled render target
    platform::ID3D11ShaderResourceView* shaderView = nullptr;
    platform::ID3D11Texture2D* msaaTexture = nullptr;
    platform::ID3D11RenderTargetView* targetView = nullptr;  // on msaaTexture when there is one
    platform::ID3D11Texture2D* depthTexture = nullptr;
    platform::ID3D11DepthStencilView* depthView = nullptr;
    uint32_t flags = 0;
    int32_t levels = 1;
};

// Objects flags.
inline constexpr uint32_t DEVICE_OBJECTS_UNRESOLVED = 0x1;  // msaaTexture holds drawing not yet in texture
inline constexpr uint32_t DEVICE_OBJECTS_MSAA = 0x2;
inline constexpr uint32_t DEVICE_OBJECTS_MIPS_POSSIBLE = 0x4;
inline constexpr uint32_t DEVICE_OBJECTS_MIPS = 0x8;

// The device format of a surface format kind (UNKNOWN for the kinds with none).
platform::DXGI_FORMAT GR_D3D_Get_DXGI_Format(int32_t format);

// The largest side a device texture may have: 2048 until a device tells its feature level.
extern int32_t g_MaxTextureSize;
// Sets the largest texture side from the device's feature level.
void GR_D3D_Update_Max_Texture_Size();

// Levels of a mip chain: one per halving of the longer side down to 1, plus the full size; a
// mip limit of 1 or more caps the chain at limit + 1 levels.
int32_t GR_Mip_Level_Count(int32_t width, int32_t height, int32_t mipLimit);
// The next mip level of 32-bit pixels: each byte channel the average, rounded down, of the 2 x 2
// block (of the pixel pair when a side is 1) below it. dst holds max(w/2,1) x max(h/2,1) pixels.
void GR_Mip_Build_Level(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst);

// Makes the record's device objects when it has none, or again when the mip mode of stage 0 (its
// sampler state 9: 0 none, 1 every RGBA8 texture with pixels, 2 those that want them) asks for a
// different mip state; false when they cannot be made (no device, no size, or pixels the device
// cannot take yet, such as a still-encoded image).
bool GR_D3D_Prepare_Texture(DeviceTexture* texture);
// Makes a loaded texture resident now instead of at its first draw (null: nothing).
void GR_D3D_Prefetch_Texture(DeviceTexture* texture);
// The same for a page decoded on a worker: an image record that has no pixels yet takes these
// (copied) instead of decoding its own bytes, but only when they have the size it was measured
// at; other pixels are dropped and the record decodes its bytes at first use.
void GR_D3D_Upload_Texture(DeviceTexture* texture, const uint8_t* pixels, int32_t width, int32_t height);
// Drops the record's device objects and its places in the render-target levels; the record stays.
void GR_D3D_Evict_Texture(DeviceTexture* texture);
// Evicts every resident record, or when not forced every one not kept by sweeps (the frame target).
void GR_D3D_Evict_All_Textures(bool force);

// Binds a texture (null: the default white one) at a stage 0..7 and records it in the render-state
// manager; any other stage is ignored.
void GR_D3D_Set_Texture(int32_t stage, DeviceTexture* texture);
// Every stage holding the texture falls back to the default texture, on the device as well, so
// that no stage keeps a view that is about to be released.
void GR_D3D_Unbind_Texture(const DeviceTexture* texture);
// Binds the default texture at every stage and forgets the recorded ones.
void GR_D3D_Bind_Default_Textures();

// The default white texture and the frame render target at the back buffer's size.
void GR_Default_Textures_Create();
void GR_Default_Textures_Free();
void GR_Frame_Target_Recreate();
DeviceTexture* GR_Frame_Target();

// Colour targets 0-3 and the depth target; with no colour target the back buffer is drawn into.
struct RenderTargetSet {
    DeviceTexture* colour[4];
    DeviceTexture* depth;
};
extern RenderTargetSet g_RenderTargets;
void GR_RenderTarget_Set(int32_t slot, DeviceTexture* texture);
// Saves the current set above the base; false (nothing saved) when 8 sets are already saved.
bool GR_RenderTarget_Push();
void GR_RenderTarget_Pop();
// Binds the current set to the device.
void GR_RenderTarget_Bind();
// Whether the texture is a colour target of the current set or of a pushed one.
bool GR_RenderTarget_Holds(const DeviceTexture* texture);
// Every colour or depth slot of the current and pushed sets that holds the texture becomes empty.
void GR_RenderTarget_Forget(const DeviceTexture* texture);

struct DeviceViewport {
    int32_t x, y, width, height;
};
extern DeviceViewport g_Viewport;
// Records the viewport and clips drawing to it.
void GR_D3D_Set_Viewport(int32_t x, int32_t y, int32_t width, int32_t height);
// Clips drawing to the rectangle until the next viewport or scissor; nothing without a device.
void GR_D3D_SetScissor(int32_t x, int32_t y, int32_t width, int32_t height);

// Sends a rectangle of the CPU copy to the device (clipped to the texture). False for a record
// without a CPU copy; true with nothing sent while it is not resident.
bool GR_D3D_Update_Texture_Region(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// Writes a packed width x height block into a rectangle of the device texture; the parts outside
// the texture are left out.
void GR_D3D_Write_Texture_Pixels(const uint8_t* pixels, DeviceTexture* texture, int32_t x, int32_t y, int32_t width,
                                 int32_t height);
// The depth view the current target set draws with (its depth source's, or the back buffer's when
// the set has no views at all), or null; what a clear of depth clears.
platform::ID3D11DepthStencilView* GR_RenderTarget_Depth_View();

// A rectangle of the texture read back from the device into a new block of width x height pixels
// of its format (the caller frees it with MemoryManager_Free); the parts outside the texture stay
// zero. Null when nothing of it lies inside or the texture cannot be made resident.
uint8_t* GR_D3D_Read_Texture_Pixels(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);

/*
 * Copies pixels between surfaces and ordinary memory, either into a new bitmap or through the
 * function pointers that Surface_ConnectBuffers hands to the buffer code. Each path first turns
 * the surface id into its device texture with DeviceOf and gives up when there is none. Taking a
 * screenshot and writing pixels both flush the vertex batch first, so drawing queued earlier
 * reaches the device before the copy.
 */
#include "graphics/surfaces/SurfacePixels.h"

#include "data/buffers/BufferGraphics.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/bitmaps/TBitmap.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/Display.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>

namespace {

// Null for an id without a record; callers test the result before touching the texture.
DeviceTexture* DeviceOf(int32_t surface) {
    const SurfaceRecord* record = GR_Surface_Get(surface);
    return record ? GR_Texture_Get_Device_Texture(record->texture) : nullptr;
}

bool SurfaceShape(int32_t surface, SurfacePixelShape* shape) {
    const DeviceTexture* device = DeviceOf(surface);
    if (!device) return false;
    *shape = {device->width, device->height, GR_Surface_Format_Size(device->format)};
    return true;
}

bool ReadSurface(int32_t surface, std::vector<uint8_t>* pixels) {
    DeviceTexture* device = DeviceOf(surface);
    if (!device) return false;
    uint8_t* block = GR_D3D_Read_Texture_Pixels(device, 0, 0, device->width, device->height);
    if (!block) return false;
    // The factors are widened before multiplying: 16384 by 16384 pixels at 16 bytes each is 4 GiB,
    // which 32 bits cannot hold.
    const size_t size = size_t(device->width) * size_t(device->height) * size_t(GR_Surface_Format_Size(device->format));
    pixels->assign(block, block + size);
    MemoryManager_Free(block);
    return true;
}

void WriteSurface(int32_t surface, const uint8_t* pixels) {
    DeviceTexture* device = DeviceOf(surface);
    if (!device || !g_Display.context) return;
    // Queued vertices may still draw with this texture, so they go out while it holds the old
    // pixels.
    GR_VertexBuilder_Flush();
    if (!GR_D3D_Prepare_Texture(device) || !device->device || !device->device->texture) return;
    // Rows are taken as tightly packed, so 100 rgba8 pixels give a pitch of 400 bytes, and the
    // null box below replaces the whole texture. The source must therefore hold pitch times height
    // bytes.
    const platform::UINT pitch = platform::UINT(device->width * GR_Surface_Format_Size(device->format));
    g_Display.context->UpdateSubresource(device->device->texture, 0, nullptr, pixels, pitch, 0);
}

}  // namespace

TBitmap* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!g_Display.device || width <= 0 || height <= 0) return nullptr;
    DeviceTexture* device = DeviceOf(id);
    if (!device) return nullptr;
    GR_VertexBuilder_Flush();
    if (device->format != SURFACE_RGBA8) {
        g_DebugConsole->Output("GR_Surface_Screenshot_Part - can't add surface with format %s, must be %s\n",
                               GR_Surface_Format_Name(device->format), GR_Surface_Format_Name(SURFACE_RGBA8));
        return nullptr;
    }
    // Only reported, not refused: the copy goes on. The sums are made in 64 bits so that a large x
    // plus width cannot wrap and look as if it were inside.
    if (x < 0 || y < 0 || int64_t(x) + width > device->width || int64_t(y) + height > device->height) {
        g_DebugConsole->Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x,
                               y, width, height);
    }
    // The read-back zero-fills whatever lies outside the surface.
    uint8_t* block = GR_D3D_Read_Texture_Pixels(device, x, y, width, height);
    if (!block) return nullptr;
    TBitmap* bitmap = TBitmap::Create();
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    bitmap->SetPixelKind(BITMAP_32BIT);
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* target = nullptr;
        int32_t stride = 0;
        void* lock = bitmap->LockPixels(row, &target, &stride);
        // The block has no padding between rows: with a width of 10, row 2 starts at byte 80. A
        // row that gives no pointer is skipped.
        if (target) std::memcpy(target, block + size_t(row) * size_t(width) * 4, size_t(width) * 4);
        bitmap->UnlockPixels(lock);
    }
    MemoryManager_Free(block);
    return bitmap;
}

void Surface_ConnectBuffers() {
    g_BufferGraphics.surfaceExists = GR_Surface_Exists;
    g_BufferGraphics.surfaceShape = SurfaceShape;
    g_BufferGraphics.readSurface = ReadSurface;
    g_BufferGraphics.writeSurface = WriteSurface;
}

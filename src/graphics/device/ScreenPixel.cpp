/*
 * Reads one pixel of the frame target back to the CPU through a temporary staging texture. A
 * missing device or target, a position outside it or a failed device call gives 0, which a black
 * pixel with zero alpha can give too.
 */
#include "graphics/device/ScreenPixel.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/Display.h"

#include <cstring>

using namespace platform;

uint32_t GR_Get_Screen_Pixel(int32_t x, int32_t y) {
    DeviceTexture* frame = GR_Frame_Target();
    if (!g_Display.device || !frame || !frame->device || !frame->device->texture) return 0;
    D3D11_TEXTURE2D_DESC desc;
    frame->device->texture->GetDesc(&desc);
    if (x < 0 || y < 0 || uint32_t(x) >= desc.Width || uint32_t(y) >= desc.Height) return 0;
    // Draws still in the batch must reach the target before the copy, or the pixel would be out of
    // date.
    GR_VertexBuilder_Flush();
    // A one-pixel staging copy: the device reads back only what is asked.
    D3D11_TEXTURE2D_DESC one{};
    one.Width = one.Height = one.MipLevels = one.ArraySize = 1;
    one.Format = desc.Format;
    one.SampleDesc.Count = 1;
    one.Usage = D3D11_USAGE_STAGING;
    one.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(g_Display.device->CreateTexture2D(&one, nullptr, &staging))) return 0;
    // The far edges are exclusive: x = 5 copies the columns from 5 up to 6, one pixel.
    const D3D11_BOX box{UINT(x), UINT(y), 0, UINT(x) + 1, UINT(y) + 1, 1};
    g_Display.context->CopySubresourceRegion(staging, 0, 0, 0, 0, frame->device->texture, 0, &box);
    uint32_t pixel = 0;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Mapping for reading waits until the device has finished the copy.
    if (SUCCEEDED(g_Display.context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
        std::memcpy(&pixel, mapped.pData, sizeof pixel);
        g_Display.context->Unmap(staging, 0);
    }
    SafeRelease(staging);
    return pixel;
}

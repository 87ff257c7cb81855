#include "graphics/device/DeviceTargets.h"

#include "graphics/device/DeviceStateBlock.h"
#include "graphics/device/Display.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/state/RenderStateManager.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

using namespace platform;

RenderTargetSet g_RenderTargets{};
DeviceViewport g_Viewport{};

namespace {

// Records that hold device objects, so that a lost device can take them all back.
std::vector<DeviceTexture*> s_resident;
std::vector<RenderTargetSet> s_targetStack;

struct DefaultTextures {
    ID3D11Texture2D* white = nullptr;
    ID3D11ShaderResourceView* whiteView = nullptr;
    DeviceTexture* frameTarget = nullptr;
};
DefaultTextures s_defaults;

struct FormatPair {
    int32_t surface;
    DXGI_FORMAT device;
};
constexpr FormatPair kFormats[] = {
    {SURFACE_RGBA8, DXGI_FORMAT_R8G8B8A8_UNORM},   {SURFACE_R16F, DXGI_FORMAT_R16_FLOAT},
    {SURFACE_R32F, DXGI_FORMAT_R32_FLOAT},         {SURFACE_RGBA4, DXGI_FORMAT_B4G4R4A4_UNORM},
    {SURFACE_R8, DXGI_FORMAT_R8_UNORM},            {SURFACE_RG8, DXGI_FORMAT_R8G8_UNORM},
    {SURFACE_RGBA16F, DXGI_FORMAT_R16G16B16A16_FLOAT}, {SURFACE_RGBA32F, DXGI_FORMAT_R32G32B32A32_FLOAT},
};

DXGI_FORMAT DeviceFormat(int32_t surface) {
    for (const FormatPair& pair : kFormats)
        if (pair.surface == surface) return pair.device;
    return DXGI_FORMAT_UNKNOWN;
}

bool IsRenderTarget(const DeviceTexture* texture) { return !texture->pixels && !texture->image; }

ID3D11ShaderResourceView* ViewOf(DeviceTexture* texture) {
    if (!texture || !GR_D3D_Prepare_Texture(texture)) return s_defaults.whiteView;
    return texture->device->view;
}

// A texture cannot be read while a surface target above the base draws into it: the console line
// that refuses it, or null. The base level holds only the frame target, so it is not checked.
const char* DrawnInto(const DeviceTexture* texture) {
    if (!texture || s_targetStack.empty()) return nullptr;
    if (texture == g_RenderTargets.depth) return "Trying to set texture that is also bound as depth buffer - bailing...\n";
    for (const DeviceTexture* colour : g_RenderTargets.colour)
        if (texture == colour) return "Trying to set texture that is also bound as surface - bailing...\n";
    return nullptr;
}

}  // namespace

int32_t GR_Mip_Level_Count(int32_t width, int32_t height, int32_t mipLimit) {
    int32_t levels = 1;
    for (int32_t side = std::max(width, height); side > 1; side /= 2) ++levels;
    return mipLimit >= 1 && levels >= mipLimit + 1 ? mipLimit + 1 : levels;
}

void GR_Mip_Build_Level(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst) {
    const int32_t dw = std::max(width / 2, 1), dh = std::max(height / 2, 1);
    auto average = [](std::initializer_list<uint32_t> pixels) {
        uint32_t out = 0;
        const int shift = pixels.size() == 4 ? 2 : 1;
        for (int channel = 0; channel < 32; channel += 8) {
            uint32_t sum = 0;
            for (uint32_t pixel : pixels) sum += (pixel >> channel) & 0xFF;
            out |= (sum >> shift) << channel;
        }
        return out;
    };
    if (width == 1 || height == 1) {
        for (int32_t i = 0; i < dw * dh; ++i) dst[i] = average({src[2 * i], src[2 * i + 1]});
        return;
    }
    for (int32_t y = 0; y < dh; ++y)
        for (int32_t x = 0; x < dw; ++x) {
            const uint32_t* row = src + 2 * y * width + 2 * x;
            dst[y * dw + x] = average({row[0], row[1], row[width], row[width + 1]});
        }
}

namespace {

// Levels the texture should have now: a chain only for RGBA8 pixels under a mip mode that asks.
int32_t WantedLevels(const DeviceTexture* texture) {
    if (texture->format != SURFACE_RGBA8 || !texture->pixels) return 1;
    const uint32_t mode = g_RenderStates.GetDeviceSamplerState(0, 9);
    const bool wanted = mode == 1 || (mode == 2 && (texture->flags & DEVICE_TEXTURE_WANTS_MIPS));
    return wanted ? GR_Mip_Level_Count(texture->width, texture->height, texture->mipLimit) : 1;
}

// Sends level 0 from the CPU copy, then each later level built from the one before.
void UploadLevels(DeviceTexture* texture, int32_t levels) {
    int32_t width = texture->width, height = texture->height;
    const int32_t pitch = width * GR_Surface_Format_Size(texture->format);
    g_Display.context->UpdateSubresource(texture->device->texture, 0, nullptr, texture->pixels, UINT(pitch),
                                         UINT(pitch * height));
    std::vector<uint32_t> source(reinterpret_cast<const uint32_t*>(texture->pixels),
                                 reinterpret_cast<const uint32_t*>(texture->pixels) + size_t(width) * size_t(height));
    std::vector<uint32_t> level;
    for (int32_t n = 1; n < levels; ++n) {
        const int32_t dw = std::max(width / 2, 1), dh = std::max(height / 2, 1);
        level.resize(size_t(dw) * size_t(dh));
        GR_Mip_Build_Level(source.data(), width, height, level.data());
        g_Display.context->UpdateSubresource(texture->device->texture, UINT(n), nullptr, level.data(), UINT(dw * 4),
                                             UINT(dw * 4 * dh));
        source.swap(level);
        width = dw;
        height = dh;
    }
}

}  // namespace

bool GR_D3D_Prepare_Texture(DeviceTexture* texture) {
    if (g_Display.device && !GR_D3D_Texture_Decode(texture)) return false;
    const int32_t levels = WantedLevels(texture);
    if (texture->device) {
        // Mode -1 and other values leave the chain as made.
        const uint32_t mode = g_RenderStates.GetDeviceSamplerState(0, 9);
        const bool keep = mode > 2 || (texture->device->levels > 1) == (levels > 1);
        if (keep || IsRenderTarget(texture)) return true;
        GR_D3D_Evict_Texture(texture);
    }
    const DXGI_FORMAT format = DeviceFormat(texture->format);
    if (!g_Display.device || texture->width <= 0 || texture->height <= 0 || format == DXGI_FORMAT_UNKNOWN) return false;
    const bool target = IsRenderTarget(texture);
    const uint8_t* pixels = GR_D3D_Texture_Upload_Pixels(texture);
    if (!target && !pixels) return false;
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = UINT(texture->width);
    desc.Height = UINT(texture->height);
    desc.MipLevels = UINT(target ? 1 : levels);
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc = {1, 0};
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | (target ? D3D11_BIND_RENDER_TARGET : 0);
    const D3D11_SUBRESOURCE_DATA initial{pixels, UINT(texture->width * GR_Surface_Format_Size(texture->format)), 0};
    auto* objects = new DeviceTextureObjects;
    objects->levels = int32_t(desc.MipLevels);
    const bool initialData = !target && levels == 1;
    HRESULT hr = g_Display.device->CreateTexture2D(&desc, initialData ? &initial : nullptr, &objects->texture);
    GR_D3D_CHECK(hr, "GR_D3D_Device->CreateTexture2D");
    if (SUCCEEDED(hr)) {
        hr = g_Display.device->CreateShaderResourceView(objects->texture, nullptr, &objects->view);
        GR_D3D_CHECK(hr, "GR_D3D_Device->CreateShaderResourceView");
    }
    if (SUCCEEDED(hr) && target) {
        hr = g_Display.device->CreateRenderTargetView(objects->texture, nullptr, &objects->target);
        GR_D3D_CHECK(hr, "GR_D3D_Device->CreateRenderTargetView");
    }
    texture->device = objects;
    s_resident.push_back(texture);
    if (SUCCEEDED(hr) && !target && levels > 1) UploadLevels(texture, levels);
    if (FAILED(hr)) {
        GR_D3D_Evict_Texture(texture);
        return false;
    }
    texture->flags |= DEVICE_TEXTURE_RESIDENT;
    return true;
}

void GR_D3D_Evict_Texture(DeviceTexture* texture) {
    DeviceTextureObjects* objects = texture->device;
    if (!objects) return;
    SafeRelease(objects->target);
    SafeRelease(objects->view);
    SafeRelease(objects->texture);
    delete objects;
    texture->device = nullptr;
    texture->flags &= ~DEVICE_TEXTURE_RESIDENT;
    std::erase(s_resident, texture);
    GR_D3D_Unbind_Texture(texture);
}

void GR_D3D_Unbind_Texture(const DeviceTexture* texture) {
    for (int32_t stage = 0; stage < kTextureStages; ++stage)
        if (texture && g_RenderStates.textures[stage] == texture) GR_D3D_Set_Texture(stage, nullptr);
}

void GR_D3D_Evict_All_Textures() {
    while (!s_resident.empty()) GR_D3D_Evict_Texture(s_resident.back());
}

void GR_D3D_Set_Texture(int32_t stage, DeviceTexture* texture) {
    // One unsigned compare also turns away -1, the stage of a sampler the shader compiler dropped.
    if (uint32_t(stage) >= uint32_t(kTextureStages)) return;
    if (g_RenderStates.textures[stage] == texture) return;
    if (const char* refusal = DrawnInto(texture)) {
        g_DebugConsole->Output("%s", refusal);
        return;
    }
    g_DeviceState.dirty |= STATE_DIRTY_SAMPLER_0 << stage;
    g_RenderStates.SetTexture(stage, texture);
    if (!g_Display.context) return;
    ID3D11ShaderResourceView* view = ViewOf(texture);
    g_Display.context->PSSetShaderResources(UINT(stage), 1, &view);
}

void GR_D3D_Bind_Default_Textures() {
    if (!g_Display.context) return;
    ID3D11ShaderResourceView* views[8];
    for (int stage = 0; stage < 8; ++stage) {
        views[stage] = s_defaults.whiteView;
        g_RenderStates.SetTexture(stage, nullptr);
    }
    g_Display.context->PSSetShaderResources(0, 8, views);
}

void GR_Default_Textures_Create() {
    GR_Default_Textures_Free();
    if (!g_Display.device) return;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = desc.Height = desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const D3D11_SUBRESOURCE_DATA initial{&kWhite, 4, 0};
    GR_D3D_CHECK(g_Display.device->CreateTexture2D(&desc, &initial, &s_defaults.white), "GR_D3D_Device->CreateTexture2D");
    if (s_defaults.white)
        GR_D3D_CHECK(g_Display.device->CreateShaderResourceView(s_defaults.white, nullptr, &s_defaults.whiteView),
                     "GR_D3D_Device->CreateShaderResourceView");
    GR_Frame_Target_Recreate();
}

void GR_Default_Textures_Free() {
    SafeRelease(s_defaults.whiteView);
    SafeRelease(s_defaults.white);
    if (DeviceTexture* frame = s_defaults.frameTarget) {
        for (DeviceTexture*& colour : g_RenderTargets.colour)
            if (colour == frame) colour = nullptr;
        GR_D3D_Delete_Texture(frame);
        s_defaults.frameTarget = nullptr;
    }
}

void GR_Frame_Target_Recreate() {
    DeviceTexture* old = s_defaults.frameTarget;
    s_defaults.frameTarget = nullptr;
    if (g_Display.device) {
        DeviceTexture* frame = GR_D3D_Create_Empty_Texture(g_Display.backBufferWidth, g_Display.backBufferHeight, 0,
                                                           TEXTURE_CREATE_TARGET, SURFACE_RGBA8);
        GR_D3D_Prepare_Texture(frame);
        s_defaults.frameTarget = frame;
    }
    if (old) {
        for (DeviceTexture*& colour : g_RenderTargets.colour)
            if (colour == old) colour = s_defaults.frameTarget;
        for (RenderTargetSet& saved : s_targetStack)
            for (DeviceTexture*& colour : saved.colour)
                if (colour == old) colour = s_defaults.frameTarget;
        GR_D3D_Delete_Texture(old);
        GR_RenderTarget_Bind();
    }
}

DeviceTexture* GR_Frame_Target() { return s_defaults.frameTarget; }

void GR_RenderTarget_Set(int32_t slot, DeviceTexture* texture) {
    if (slot < 0 || slot >= 4) return;
    g_RenderTargets.colour[slot] = texture;
    GR_RenderTarget_Bind();
}

bool GR_RenderTarget_Push() {
    constexpr size_t kMaxPushed = 8;
    if (s_targetStack.size() >= kMaxPushed) return false;
    s_targetStack.push_back(g_RenderTargets);
    return true;
}

void GR_RenderTarget_Pop() {
    if (s_targetStack.empty()) return;
    g_RenderTargets = s_targetStack.back();
    s_targetStack.pop_back();
    GR_RenderTarget_Bind();
}

namespace {

// The current set and every pushed one.
template <typename Visit>
void ForEachTargetSet(Visit&& visit) {
    visit(g_RenderTargets);
    for (RenderTargetSet& saved : s_targetStack) visit(saved);
}

}  // namespace

bool GR_RenderTarget_Holds(const DeviceTexture* texture) {
    bool held = false;
    ForEachTargetSet([&](const RenderTargetSet& set) {
        for (const DeviceTexture* colour : set.colour) held |= colour == texture;
    });
    return held;
}

void GR_RenderTarget_Forget(const DeviceTexture* texture) {
    ForEachTargetSet([texture](RenderTargetSet& set) {
        for (DeviceTexture*& colour : set.colour)
            if (colour == texture) colour = nullptr;
        if (set.depth == texture) set.depth = nullptr;
    });
}

void GR_RenderTarget_Bind() {
    if (!g_Display.context) return;
    ID3D11RenderTargetView* views[4];
    UINT count = 0;
    for (DeviceTexture* colour : g_RenderTargets.colour)
        if (colour && GR_D3D_Prepare_Texture(colour) && colour->device->target) views[count++] = colour->device->target;
    if (count == 0 && g_Display.backBufferView) views[count++] = g_Display.backBufferView;
    // A texture bound for sampling cannot be drawn into at the same time.
    ID3D11ShaderResourceView* none[8] = {};
    for (int stage = 0; stage < 8; ++stage) {
        DeviceTexture* bound = g_RenderStates.textures[stage];
        for (DeviceTexture* colour : g_RenderTargets.colour)
            if (bound && bound == colour) {
                g_Display.context->PSSetShaderResources(UINT(stage), 1, none);
                g_RenderStates.SetTexture(stage, nullptr);
            }
    }
    g_Display.context->OMSetRenderTargets(count, views, nullptr);
}

void GR_D3D_Set_Viewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    g_Viewport = {x, y, width, height};
    if (!g_Display.context) return;
    const D3D11_VIEWPORT viewport{float(x), float(y), float(width), float(height), 0.0f, 1.0f};
    g_Display.context->RSSetViewports(1, &viewport);
    const D3D11_RECT scissor{x, y, x + width, y + height};
    g_Display.context->RSSetScissorRects(1, &scissor);
}

uint8_t* GR_D3D_Read_Texture_Pixels(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    GR_VertexBuilder_Flush();
    if (!texture || width <= 0 || height <= 0) return nullptr;
    const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int64_t remainingW = x >= 0 ? int64_t(width) : int64_t(x) + width;
    const int64_t remainingH = y >= 0 ? int64_t(height) : int64_t(y) + height;
    const int64_t cw = std::min(remainingW, int64_t(texture->width) - x0);
    const int64_t ch = std::min(remainingH, int64_t(texture->height) - y0);
    if (cw <= 0 || ch <= 0) return nullptr;
    const int32_t b = GR_Surface_Format_Size(texture->format);
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(b);
    // A request no texture could answer is refused before any memory is claimed.
    if (bytes > (uint64_t(1) << 31)) return nullptr;
    if (!GR_D3D_Prepare_Texture(texture) || !texture->device || !texture->device->texture) return nullptr;
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = UINT(width);
    desc.Height = UINT(height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DeviceFormat(texture->format);
    desc.SampleDesc = {1, 0};
    desc.Usage = D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    HRESULT hr = g_Display.device->CreateTexture2D(&desc, nullptr, &staging);
    GR_D3D_CHECK(hr, "GR_D3D_Device->CreateTexture2D");
    if (FAILED(hr)) return nullptr;
    const D3D11_BOX box{UINT(x0), UINT(y0), 0, UINT(x0 + cw), UINT(y0 + ch), 1};
    g_Display.context->CopySubresourceRegion(staging, 0, 0, 0, 0, texture->device->texture, 0, &box);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    hr = g_Display.context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped);
    GR_D3D_CHECK(hr, "GR_D3D_Context->Map");
    if (FAILED(hr)) {
        SafeRelease(staging);
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(bytes), __FILE__, __LINE__, true));
    if (block) {
        const int64_t dx = x < 0 ? -int64_t(x) : 0, dy = y < 0 ? -int64_t(y) : 0;
        for (int64_t row = 0; row < ch; ++row) {
            std::memcpy(block + ((row + dy) * width + dx) * b, static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch,
                        size_t(cw * b));
        }
    }
    g_Display.context->Unmap(staging, 0);
    SafeRelease(staging);
    return block;
}

uint8_t* GR_D3D_Read_Render_Target_Pixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t* format) {
    DeviceTexture* frame = GR_Frame_Target();
    if (!frame) return nullptr;
    uint8_t* block = GR_D3D_Read_Texture_Pixels(frame, x, y, width, height);
    if (block && format) *format = frame->format;
    return block;
}

/*
 * Makes, binds, updates, reads back and frees the device objects behind texture records, and keeps
 * the current render-target set with a stack of pushed ones. Objects are made on demand: binding
 * or preparing a record goes through EnsureTexture, which creates them, rebuilds them for another
 * mip state, or resolves multisampled drawing before it is read. Eviction undoes this and also
 * takes the record out of the target sets and texture stages, so no slot keeps naming it. A 1x1
 * white texture stands in for records that cannot be made resident. The frame target and the white
 * texture belong to the device and are recreated with it.
 */
#include "graphics/device/DeviceTargets.h"

#include "graphics/device/DeviceStateBlock.h"
#include "graphics/device/Display.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/state/RenderStateManager.h"
#include "runtime/memory/MemoryManager.h"
#include "graphics/textures/TextureDebug.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/Console.h"

#include <cstdio>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

using namespace platform;

// Holds records, not device views; changing it has no effect on the device until
// GR_RenderTarget_Bind runs.
RenderTargetSet g_RenderTargets{};
// The last rectangle given to GR_D3D_Set_Viewport, kept even when there is no context to receive
// it.
DeviceViewport g_Viewport{};

namespace {

// Records that hold device objects, so that a lost device can take them all back.
std::vector<DeviceTexture*> s_resident;
// Sets saved by GR_RenderTarget_Push, newest last. An empty stack means drawing is at the base
// level, which DrawnInto relies on.
std::vector<RenderTargetSet> s_targetStack;

// The white texture and its view are references owned here and released directly; the frame target
// is a texture record and goes through GR_D3D_Delete_Texture.
struct DefaultTextures {
    ID3D11Texture2D* white = nullptr;
    ID3D11ShaderResourceView* whiteView = nullptr;
    DeviceTexture* frameTarget = nullptr;
};
DefaultTextures s_defaults;

// With neither pixels nor an image there is nothing to refill the texture from: its contents exist
// only on the device.
bool IsRenderTarget(const DeviceTexture* texture) { return !texture->pixels && !texture->image; }

// Null and records that cannot be made resident both give the white view, so callers need no check
// of their own. Preparing the record may create its objects or resolve its drawing.
ID3D11ShaderResourceView* ViewOf(DeviceTexture* texture) {
    if (!texture || !GR_D3D_Prepare_Texture(texture)) return s_defaults.whiteView;
    return texture->device->shaderView;
}

// A texture cannot be read while a surface target above the base draws into it: the console line
// that refuses it, or null. The base level holds only the frame target, so it is not checked.
const char* DrawnInto(const DeviceTexture* texture) {
    if (!texture || s_targetStack.empty()) return nullptr;
    // A surface set as colour target 0 is its own depth source too; it is named as the surface.
    for (const DeviceTexture* colour : g_RenderTargets.colour)
        if (texture == colour) return "Trying to set texture that is also bound as surface - bailing...\n";
    if (texture == g_RenderTargets.depth) return "Trying to set texture that is also bound as depth buffer - bailing...\n";
    return nullptr;
}

}  // namespace

int32_t GR_Mip_Level_Count(int32_t width, int32_t height, int32_t mipLimit) {
    int32_t levels = 1;
    // Halves the longer side down to 1: 256 x 64 gives 9 levels.
    for (int32_t side = std::max(width, height); side > 1; side /= 2) ++levels;
    // The limit counts levels after level 0, so a limit of 3 cuts those 9 levels to 4. A limit of
    // 0 or less means no cap.
    return mipLimit >= 1 && levels >= mipLimit + 1 ? mipLimit + 1 : levels;
}

// Averages 2 x 2 blocks into one pixel. An odd last column or row is dropped: 5 x 3 becomes 2 x 1.
// At least one source side must be above 1, which holds in UploadLevels because the level count
// ends the chain at 1 x 1.
void GR_Mip_Build_Level(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst) {
    const int32_t dw = std::max(width / 2, 1), dh = std::max(height / 2, 1);
    auto average = [](std::initializer_list<uint32_t> pixels) {
        uint32_t out = 0;
        const int shift = pixels.size() == 4 ? 2 : 1;
        // The four bytes are summed apart so that no channel carries into the next. The shift
        // rounds down: 255, 255, 255 and 254 sum to 1019 and give 254.
        for (int channel = 0; channel < 32; channel += 8) {
            uint32_t sum = 0;
            for (uint32_t pixel : pixels) sum += (pixel >> channel) & 0xFF;
            out |= (sum >> shift) << channel;
        }
        return out;
    };
    // A source one pixel wide or high is a single run in memory, so pairs of neighbours are
    // averaged whichever way it lies.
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

// 2048 stands until a device exists to be asked.
int32_t g_MaxTextureSize = 2048;

// Without a device the last value is kept. Levels below 9_3 take the default of 2048. TooLarge
// does not use this value; it compares with kLargestSide.
void GR_D3D_Update_Max_Texture_Size() {
    if (!g_Display.device) return;
    switch (g_Display.device->GetFeatureLevel()) {
        case D3D_FEATURE_LEVEL_9_3: g_MaxTextureSize = 4096; break;
        case D3D_FEATURE_LEVEL_10_0:
        case D3D_FEATURE_LEVEL_10_1: g_MaxTextureSize = 8192; break;
        case D3D_FEATURE_LEVEL_11_0:
        case D3D_FEATURE_LEVEL_11_1: g_MaxTextureSize = 16384; break;
        default: g_MaxTextureSize = 2048; break;
    }
}

namespace {

// No device texture side may exceed this, whatever the device's feature level.
constexpr int32_t kLargestSide = 16384;

// Whether the mip mode of a stage (its sampler state 9: 0 none, 1 every texture that can have
// them, 2 those that want them) asks for another mip state than the objects have. Any other mode,
// such as the -1 of the target and read-back paths, keeps what was made.
bool MipStateChanges(const DeviceTexture* texture, uint32_t mode) {
    const uint32_t objects = texture->device->flags;
    const bool present = objects & DEVICE_OBJECTS_MIPS, possible = objects & DEVICE_OBJECTS_MIPS_POSSIBLE;
    switch (mode) {
        case 0: return present;
        case 1: return !present && possible;
        // Works both ways: a texture that wants mips and can have them gains a chain, and one that
        // does not want them loses the chain it has.
        case 2: return (texture->flags & DEVICE_TEXTURE_WANTS_MIPS) ? !present && possible : present;
        default: return false;
    }
}

// Sends level 0, then each later level built from the one before.
void UploadLevels(DeviceTexture* texture, const uint8_t* pixels, int32_t levels) {
    int32_t width = texture->width, height = texture->height;
    const int32_t pitch = width * GR_Surface_Format_Size(texture->format);
    g_Display.context->UpdateSubresource(texture->device->texture, 0, nullptr, pixels, UINT(pitch), UINT(pitch * height));
    // The pixels are read as 32-bit values, which fits because chains are made for R8G8B8A8
    // textures alone. They are copied because the buffer is swapped with the built level below,
    // and the caller's pixels must stay untouched.
    std::vector<uint32_t> source(reinterpret_cast<const uint32_t*>(pixels),
                                 reinterpret_cast<const uint32_t*>(pixels) + size_t(width) * size_t(height));
    std::vector<uint32_t> level;
    for (int32_t n = 1; n < levels; ++n) {
        const int32_t dw = std::max(width / 2, 1), dh = std::max(height / 2, 1);
        level.resize(size_t(dw) * size_t(dh));
        GR_Mip_Build_Level(source.data(), width, height, level.data());
        g_Display.context->UpdateSubresource(texture->device->texture, UINT(n), nullptr, level.data(), UINT(dw * 4),
                                             UINT(dw * 4 * dh));
        // The level just sent becomes the source of the next one, and the old source's memory is
        // reused for the result.
        source.swap(level);
        width = dw;
        height = dh;
    }
    // This is the state MipStateChanges compares with the mode on later uses.
    texture->device->flags |= DEVICE_OBJECTS_MIPS;
}

// A texture too large for any device is reported once and never made resident: it binds as white.
bool TooLarge(DeviceTexture* texture) {
    if (texture->width <= kLargestSide && texture->height <= kLargestSide) return false;
    if (!(texture->flags & DEVICE_TEXTURE_UNUSABLE) && g_DisplayHost.messageBox) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the "
                      "maximum allowable dimension (%d)\n",
                      texture->width, texture->height, kLargestSide);
        g_DisplayHost.messageBox(text);
    }
    texture->flags |= DEVICE_TEXTURE_UNUSABLE;
    return true;
}

// The multisampled colour texture of a render target when the display asks for samples the
// device can give; false when the target is drawn single-sampled.
bool CreateMultisampled(DeviceTextureObjects* objects, const D3D11_TEXTURE2D_DESC& desc) {
    // A negative level counts as no multisampling.
    const UINT samples = UINT(std::max(g_Display.multisampleLevel, 0));
    if (samples == 0) return false;
    UINT quality = 0;
    GR_D3D_CHECK(g_Display.device->CheckMultisampleQualityLevels(desc.Format, samples, &quality),
                 "GR_D3D_Device->CheckMultisampleQualityLevels");
    // Zero quality levels means the device cannot do this format with this sample count.
    if (quality == 0) return false;
    D3D11_TEXTURE2D_DESC msaa = desc;
    msaa.SampleDesc = {samples, 0};
    // The multisampled texture is only drawn into. Shaders read the single-sampled one, which
    // EnsureTexture fills by resolving.
    msaa.BindFlags = D3D11_BIND_RENDER_TARGET;
    GR_D3D_CHECK(g_Display.device->CreateTexture2D(&msaa, nullptr, &objects->msaaTexture), "GR_D3D_Device->CreateTexture2D");
    if (objects->msaaTexture) objects->flags |= DEVICE_OBJECTS_MSAA;
    return true;
}

// The depth buffer of a render target, with the colour's sample count.
void CreateDepth(DeviceTextureObjects* objects, D3D11_TEXTURE2D_DESC desc) {
    // The description is a copy, so the caller's stays as it was. Width and height carry over from
    // the colour texture, since a depth view must match the colour views bound with it in size and
    // sample count.
    desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    if (objects->flags & DEVICE_OBJECTS_MSAA) {
        UINT quality = 0;
        GR_D3D_CHECK(g_Display.device->CheckMultisampleQualityLevels(desc.Format, UINT(g_Display.multisampleLevel), &quality),
                     "GR_D3D_Device->CheckMultisampleQualityLevels");
        desc.SampleDesc = {UINT(g_Display.multisampleLevel), 0};
    }
    GR_D3D_CHECK(g_Display.device->CreateTexture2D(&desc, nullptr, &objects->depthTexture), "GR_D3D_Device->CreateTexture2D");
    if (objects->depthTexture)
        GR_D3D_CHECK(g_Display.device->CreateDepthStencilView(objects->depthTexture, nullptr, &objects->depthView),
                     "GR_D3D_Device->CreateDepthStencilView");
}

// Makes the device objects of a record: a render target when it has neither pixels nor an image,
// else a texture filled from its pixels, with a mip chain when the mode asks.
bool SetupD3DTexture(DeviceTexture* texture, uint32_t mipMode) {
    const DXGI_FORMAT format = GR_D3D_Get_DXGI_Format(texture->format);
    // These checks come before anything is allocated, so a refusal leaves nothing to undo.
    if (!g_Display.device || texture->width <= 0 || texture->height <= 0 || format == DXGI_FORMAT_UNKNOWN) return false;
    if (TooLarge(texture) || !GR_D3D_Texture_Decode(texture)) return false;
    const bool target = IsRenderTarget(texture);
    const uint8_t* pixels = GR_D3D_Texture_Upload_Pixels(texture);
    // A record with an image but no pixels to upload fails here, still before its objects exist.
    if (!target && !pixels) return false;
    auto* objects = new DeviceTextureObjects;
    // The record owns the objects from here on and is listed as resident, so a later failure can
    // be undone by GR_D3D_Evict_Texture.
    texture->device = objects;
    s_resident.push_back(texture);
    // Mips are built on the CPU from four-byte pixels, so other formats and render targets stay at
    // one level.
    if (!target && format == DXGI_FORMAT_R8G8B8A8_UNORM) objects->flags |= DEVICE_OBJECTS_MIPS_POSSIBLE;
    const bool mips = (objects->flags & DEVICE_OBJECTS_MIPS_POSSIBLE) &&
                      (mipMode == 1 || (mipMode == 2 && (texture->flags & DEVICE_TEXTURE_WANTS_MIPS)));
    objects->levels = mips ? GR_Mip_Level_Count(texture->width, texture->height, texture->mipLimit) : 1;
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = UINT(texture->width);
    desc.Height = UINT(texture->height);
    desc.MipLevels = UINT(objects->levels);
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc = {1, 0};
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    // When a multisampled texture takes the drawing, this one is only resolved into and sampled,
    // so it needs no render-target binding.
    if (target && !CreateMultisampled(objects, desc)) desc.BindFlags |= D3D11_BIND_RENDER_TARGET;
    const D3D11_SUBRESOURCE_DATA initial{pixels, UINT(texture->width * GR_Surface_Format_Size(texture->format)), 0};
    // Direct3D expects initial data for every level or none. A single level is filled at creation;
    // a longer chain is created empty and filled by UploadLevels.
    const bool initialData = !target && objects->levels == 1;
    HRESULT hr = g_Display.device->CreateTexture2D(&desc, initialData ? &initial : nullptr, &objects->texture);
    GR_D3D_CHECK(hr, "GR_D3D_Device->CreateTexture2D");
    if (SUCCEEDED(hr) && !initialData && pixels) UploadLevels(texture, pixels, objects->levels);
    if (SUCCEEDED(hr)) {
        hr = g_Display.device->CreateShaderResourceView(objects->texture, nullptr, &objects->shaderView);
        GR_D3D_CHECK(hr, "GR_D3D_Device->CreateShaderResourceView");
    }
    if (SUCCEEDED(hr) && target) {
        // The target view looks at the texture that is really drawn into, the multisampled one if
        // there is one.
        ID3D11Texture2D* drawn = objects->msaaTexture ? objects->msaaTexture : objects->texture;
        hr = g_Display.device->CreateRenderTargetView(drawn, nullptr, &objects->targetView);
        GR_D3D_CHECK(hr, "GR_D3D_Device->CreateRenderTargetView");
        if (SUCCEEDED(hr) && (texture->flags & DEVICE_TEXTURE_DEPTH)) CreateDepth(objects, desc);
    }
    // The eviction frees whatever part was made and takes the record off the resident list, so a
    // later call starts from nothing.
    if (FAILED(hr)) {
        GR_D3D_Evict_Texture(texture);
        return false;
    }
    // The flag pairs this notice with the one sent on eviction, so a change of residency is
    // announced once in each direction.
    if (!(texture->flags & DEVICE_TEXTURE_RESIDENT)) {
        texture->flags |= DEVICE_TEXTURE_RESIDENT;
        if (g_TextureDebugLevel > 0) Texture_DebugUnpacked(texture);
        GR_Texture_Notify_Status(texture->textureId);
    }
    return true;
}

// Makes the objects when there are none or the mip mode asks for another mip state; with
// resolve, a multisampled target's new drawing is resolved into its texture.
bool EnsureTexture(DeviceTexture* texture, bool resolve, uint32_t mipMode) {
    // A mip change means rebuilding from the record's pixels. Render targets are left out because
    // eviction would lose what was drawn into them.
    if (texture->device && !IsRenderTarget(texture) && MipStateChanges(texture, mipMode)) GR_D3D_Evict_Texture(texture);
    if (!texture->device && !SetupD3DTexture(texture, mipMode)) return false;
    DeviceTextureObjects* objects = texture->device;
    // Both bits are needed: the target is multisampled and was bound for drawing since the last
    // resolve. Clearing the first bit spares further reads another resolve until ResidentTarget
    // sets it again.
    const uint32_t pending = DEVICE_OBJECTS_UNRESOLVED | DEVICE_OBJECTS_MSAA;
    if (resolve && (objects->flags & pending) == pending) {
        g_Display.context->ResolveSubresource(objects->texture, 0, objects->msaaTexture, 0, GR_D3D_Get_DXGI_Format(texture->format));
        objects->flags &= ~DEVICE_OBJECTS_UNRESOLVED;
    }
    return true;
}

constexpr uint32_t kKeepMips = 0xFFFFFFFFu;  // the mode of the target and read-back paths

}  // namespace

// The mip mode comes from stage 0 whatever stage the texture is meant for. Resolving is asked for
// because the caller is going to read the texture.
bool GR_D3D_Prepare_Texture(DeviceTexture* texture) {
    return texture && EnsureTexture(texture, true, g_RenderStates.GetDeviceSamplerState(0, 9));
}

void GR_D3D_Prefetch_Texture(DeviceTexture* texture) {
    if (texture) GR_D3D_Prepare_Texture(texture);
}

void GR_D3D_Upload_Texture(DeviceTexture* texture, const uint8_t* pixels, int32_t width, int32_t height) {
    if (!texture || !pixels) return;
    // The given pixels are taken only for an RGBA8 record of the same size that has an image, no
    // pixels and no device objects. Otherwise they are ignored and the record is prepared from
    // what it already holds.
    if (!texture->device && texture->image && !texture->pixels && texture->format == SURFACE_RGBA8 &&
        width == texture->width && height == texture->height && width > 0 && height > 0) {
        // The record gets its own copy, so the caller keeps its buffer.
        const size_t bytes = size_t(width) * size_t(height) * 4;
        texture->pixels = static_cast<uint8_t*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, false));
        std::memcpy(texture->pixels, pixels, bytes);
    }
    GR_D3D_Prepare_Texture(texture);
}

void GR_D3D_Evict_Texture(DeviceTexture* texture) {
    // A saved level that still named it would make it resident again when popped back to.
    GR_RenderTarget_Forget(texture);
    DeviceTextureObjects* objects = texture->device;
    if (!objects) return;
    if (texture->flags & DEVICE_TEXTURE_RESIDENT) {
        // The flag is cleared before the notice, so whoever is told already sees the record as not
        // resident.
        texture->flags &= ~DEVICE_TEXTURE_RESIDENT;
        if (g_TextureDebugLevel > 0) Texture_DebugFlushed(texture);
        GR_Texture_Notify_Status(texture->textureId);
    }
    // This has to come before the releases below, while the target's objects still exist.
    if (objects->targetView) DisplayDevice_MakeWaitingDraws(g_Display.context, objects->texture);
    SafeRelease(objects->targetView);
    SafeRelease(objects->shaderView);
    SafeRelease(objects->texture);
    SafeRelease(objects->depthView);
    SafeRelease(objects->depthTexture);
    SafeRelease(objects->msaaTexture);
    delete objects;
    // Cleared so that the next use makes new objects instead of reaching the deleted ones.
    texture->device = nullptr;
    std::erase(s_resident, texture);
    // The context holds its own reference to a bound view, so the view outlives the releases above
    // until this puts the white one on its stage.
    GR_D3D_Unbind_Texture(texture);
}

void GR_D3D_Unbind_Texture(const DeviceTexture* texture) {
    for (int32_t stage = 0; stage < kTextureStages; ++stage)
        if (texture && g_RenderStates.textures[stage] == texture) GR_D3D_Set_Texture(stage, nullptr);
}

void GR_D3D_Evict_All_Textures(bool force) {
    // Works on a copy because each eviction erases its record from s_resident.
    const std::vector<DeviceTexture*> resident = s_resident;
    for (DeviceTexture* texture : resident)
        if (force || !(texture->flags & DEVICE_TEXTURE_KEEP)) GR_D3D_Evict_Texture(texture);
}

void GR_D3D_Set_Texture(int32_t stage, DeviceTexture* texture) {
    // One unsigned compare also turns away -1, the stage of a sampler the shader compiler dropped.
    if (uint32_t(stage) >= uint32_t(kTextureStages)) return;
    // A texture already on the stage is not prepared again, so its objects, mip state and pending
    // resolve are left alone here.
    if (g_RenderStates.textures[stage] == texture) return;
    // A refusal leaves the stage with the texture it had.
    if (const char* refusal = DrawnInto(texture)) {
        g_DebugConsole->Output("%s", refusal);
        return;
    }
    // Stage 3 marks 0x10 << 3 = 0x80. The sampler is sent again before the next draw.
    g_DeviceState.dirty |= STATE_DIRTY_SAMPLER_0 << stage;
    // The record is kept even without a context; only the device call below is skipped.
    g_RenderStates.SetTexture(stage, texture);
    if (!g_Display.context) return;
    ID3D11ShaderResourceView* view = ViewOf(texture);
    // A texture that cannot be made resident (too large, failed) is drawn as the white one.
    if (texture && view == s_defaults.whiteView) g_RenderStates.SetTexture(stage, nullptr);
    g_Display.context->PSSetShaderResources(UINT(stage), 1, &view);
}

// Binds without comparing first. GR_D3D_Set_Texture returns early when a stage already records
// null, so it could not put the white view on a context that has nothing bound.
void GR_D3D_Bind_Default_Textures() {
    if (!g_Display.context) return;
    ID3D11ShaderResourceView* views[8];
    for (int stage = 0; stage < 8; ++stage) {
        views[stage] = s_defaults.whiteView;
        g_RenderStates.SetTexture(stage, nullptr);
    }
    g_Display.context->PSSetShaderResources(0, 8, views);
}

namespace {

// The current set and every pushed one.
template <typename Visit>
void ForEachTargetSet(Visit&& visit) {
    // Visitors get references, so they can replace or clear slots in place, in pushed levels as
    // well.
    visit(g_RenderTargets);
    for (RenderTargetSet& saved : s_targetStack) visit(saved);
}

}  // namespace

void GR_Default_Textures_Create() {
    // Freeing first lets this run again for a new device without leaking the earlier objects.
    GR_Default_Textures_Free();
    if (!g_Display.device) return;
    // Runs after every device creation: the new device's feature level bounds texture sizes.
    GR_D3D_Update_Max_Texture_Size();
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
    // Comes last because the frame target is itself a texture record and needs the new device.
    GR_Frame_Target_Recreate();
}

void GR_Default_Textures_Free() {
    SafeRelease(s_defaults.whiteView);
    SafeRelease(s_defaults.white);
    if (DeviceTexture* frame = s_defaults.frameTarget) {
        // The record is deleted, not just evicted; clearing the pointer then keeps GR_Frame_Target
        // from returning it.
        GR_D3D_Delete_Texture(frame);
        s_defaults.frameTarget = nullptr;
    }
}

// Replaces the frame target with one of the current back buffer size and moves each slot that
// named the old one over to it. Without a device those slots become null.
void GR_Frame_Target_Recreate() {
    DeviceTexture* old = s_defaults.frameTarget;
    s_defaults.frameTarget = nullptr;
    if (g_Display.device) {
        // Sides are raised to at least 1 because SetupD3DTexture refuses a size of zero.
        DeviceTexture* frame = GR_D3D_Create_Empty_Texture(
            std::max(g_Display.backBufferWidth, 1), std::max(g_Display.backBufferHeight, 1), 0,
            TEXTURE_CREATE_TARGET | TEXTURE_CREATE_DEPTH | TEXTURE_CREATE_KEEP, SURFACE_RGBA8);
        GR_D3D_Prepare_Texture(frame);
        s_defaults.frameTarget = frame;
    }
    if (old) {
        // The sets are switched before the old record is deleted, so no pushed level is left
        // pointing at it. The bind below then hands the new views to the context.
        ForEachTargetSet([old](RenderTargetSet& set) {
            for (DeviceTexture*& colour : set.colour)
                if (colour == old) colour = s_defaults.frameTarget;
            if (set.depth == old) set.depth = s_defaults.frameTarget;
        });
        GR_D3D_Delete_Texture(old);
        GR_RenderTarget_Bind();
    }
}

DeviceTexture* GR_Frame_Target() { return s_defaults.frameTarget; }

// Slots 0 to 3 are accepted and others ignored. Setting slot 0 to null also clears the depth
// source; if no other slot gives a view, the back buffer is bound.
void GR_RenderTarget_Set(int32_t slot, DeviceTexture* texture) {
    if (slot < 0 || slot >= 4) return;
    g_RenderTargets.colour[slot] = texture;
    // A surface made with a depth buffer brings its own depth.
    if (slot == 0) g_RenderTargets.depth = texture;
    GR_RenderTarget_Bind();
}

// Saves the current set and leaves it in use. At eight saved levels it returns false and saves
// nothing; that caller must not pop, or it would take an outer level.
bool GR_RenderTarget_Push() {
    constexpr size_t kMaxPushed = 8;
    if (s_targetStack.size() >= kMaxPushed) return false;
    s_targetStack.push_back(g_RenderTargets);
    return true;
}

// Restores the newest saved set and binds it; with nothing saved the current set stays.
void GR_RenderTarget_Pop() {
    if (s_targetStack.empty()) return;
    g_RenderTargets = s_targetStack.back();
    s_targetStack.pop_back();
    GR_RenderTarget_Bind();
}


// Looks at the colour slots of the current and pushed sets, not at their depth. Null matches any
// empty slot.
bool GR_RenderTarget_Holds(const DeviceTexture* texture) {
    bool held = false;
    ForEachTargetSet([&](const RenderTargetSet& set) {
        for (const DeviceTexture* colour : set.colour) held |= colour == texture;
    });
    return held;
}

// Changes the records only. The context keeps the views it has until the next
// GR_RenderTarget_Bind.
void GR_RenderTarget_Forget(const DeviceTexture* texture) {
    ForEachTargetSet([texture](RenderTargetSet& set) {
        for (DeviceTexture*& colour : set.colour)
            if (colour == texture) colour = nullptr;
        if (set.depth == texture) set.depth = nullptr;
    });
}

namespace {

// A target made resident to be drawn into; a multisampled one now holds drawing not yet resolved.
bool ResidentTarget(DeviceTexture* texture) {
    // No resolve here: the texture is about to be drawn into, not read. Keeping the mip state
    // avoids a rebuild.
    if (!texture || !EnsureTexture(texture, false, kKeepMips)) return false;
    // Binding counts as drawing, since nothing here can tell whether a draw follows. EnsureTexture
    // resolves on the next read.
    if (texture->device->flags & DEVICE_OBJECTS_MSAA) texture->device->flags |= DEVICE_OBJECTS_UNRESOLVED;
    return true;
}

}  // namespace

void GR_RenderTarget_Bind() {
    if (!g_Display.context) return;
    ID3D11RenderTargetView* views[4];
    UINT count = 0;
    // Slots without a usable view are skipped, not passed as null: targets in slots 0 and 2 reach
    // the context as views 0 and 1.
    for (DeviceTexture* colour : g_RenderTargets.colour) {
        if (!ResidentTarget(colour) || !colour->device->targetView) continue;
        views[count++] = colour->device->targetView;
        // A texture bound for sampling cannot be drawn into at the same time.
        for (int32_t stage = 0; stage < kTextureStages; ++stage) {
            if (g_RenderStates.textures[stage] != colour) continue;
            ID3D11ShaderResourceView* none = nullptr;
            g_Display.context->PSSetShaderResources(UINT(stage), 1, &none);
            g_RenderStates.SetTexture(stage, nullptr);
        }
    }
    ID3D11DepthStencilView* depth = ResidentTarget(g_RenderTargets.depth) ? g_RenderTargets.depth->device->depthView : nullptr;
    // The back buffer is used when the set gives neither a colour nor a depth view. A set with
    // depth alone is bound as it is, with no colour view.
    if (count == 0 && !depth && g_Display.backBufferView) {
        views[count++] = g_Display.backBufferView;
        depth = g_Display.backBufferDepthView;
    }
    g_Display.context->OMSetRenderTargets(count, views, depth);
}

// The depth view binding the set gives, read back without binding or making anything resident.
ID3D11DepthStencilView* GR_RenderTarget_Depth_View() {
    const DeviceTexture* depth = g_RenderTargets.depth;
    if (depth && depth->device && depth->device->depthView) return depth->device->depthView;
    // Follows the fallback rule of GR_RenderTarget_Bind: one colour view is enough to keep the
    // back buffer and its depth out.
    for (const DeviceTexture* colour : g_RenderTargets.colour)
        if (colour && colour->device && colour->device->targetView) return nullptr;
    return g_Display.backBufferView ? g_Display.backBufferDepthView : nullptr;
}

void GR_D3D_Set_Viewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Comes before the change because whatever is drawn after it uses the new rectangle.
    GR_VertexBuilder_Draw_Held();
    g_Viewport = {x, y, width, height};
    if (!g_Display.context) return;
    const D3D11_VIEWPORT viewport{float(x), float(y), float(width), float(height), 0.0f, 1.0f};
    g_Display.context->RSSetViewports(1, &viewport);
    // The scissor is reset to the whole viewport, which drops an earlier GR_D3D_SetScissor. The
    // rectangle holds edges, not sizes: x 10 and width 100 give a right edge of 110.
    const D3D11_RECT scissor{x, y, x + width, y + height};
    g_Display.context->RSSetScissorRects(1, &scissor);
}

// Leaves g_Viewport alone and lasts until the next scissor or viewport call. As there, held draws
// go out under the old rectangle.
void GR_D3D_SetScissor(int32_t x, int32_t y, int32_t width, int32_t height) {
    GR_VertexBuilder_Draw_Held();
    if (!g_Display.context) return;
    const D3D11_RECT scissor{x, y, x + width, y + height};
    g_Display.context->RSSetScissorRects(1, &scissor);
}

namespace {

// A rectangle clipped to a texture: where its inside part starts in the texture (x0, y0), its
// size (cw, ch), and where that part starts in the rectangle (dx, dy). Empty when cw or ch is not
// positive.
struct ClippedRect {
    int64_t x0, y0, cw, ch, dx, dy;
    bool Empty() const { return cw <= 0 || ch <= 0; }
};

ClippedRect Clip(const DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    ClippedRect r{};
    r.x0 = std::max(x, 0);
    r.y0 = std::max(y, 0);
    // For a texture 64 wide, x -10 and width 30 give x0 0, cw 20 and dx 10; x 50 gives cw 14; x 70
    // gives cw -6, which is empty. The 64-bit sums keep large coordinates from overflowing.
    r.cw = std::min(x >= 0 ? int64_t(width) : int64_t(x) + width, int64_t(texture->width) - r.x0);
    r.ch = std::min(y >= 0 ? int64_t(height) : int64_t(y) + height, int64_t(texture->height) - r.y0);
    r.dx = x < 0 ? -int64_t(x) : 0;
    r.dy = y < 0 ? -int64_t(y) : 0;
    return r;
}

}  // namespace

// Sends part of the record's own pixels to level 0 of its device texture. False means the record
// has no pixels; having no device objects, or a rectangle wholly outside the texture, still
// returns true.
bool GR_D3D_Update_Texture_Region(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!texture || !texture->pixels) return false;
    if (!texture->device || !texture->device->texture || !g_Display.context) return true;
    const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int64_t x1 = std::min(int64_t(x) + width, int64_t(texture->width));
    const int64_t y1 = std::min(int64_t(y) + height, int64_t(texture->height));
    if (x1 - x0 <= 0 || y1 - y0 <= 0) return true;
    const size_t b = size_t(GR_Surface_Format_Size(texture->format));
    const size_t rowBytes = size_t(x1 - x0) * b;
    // The rows are packed without gaps, so the pitch given to the device is the clipped row and
    // not the texture's full width.
    std::vector<uint8_t> rows(rowBytes * size_t(y1 - y0));
    for (int64_t row = y0; row < y1; ++row)
        std::memcpy(rows.data() + size_t(row - y0) * rowBytes,
                    texture->pixels + (size_t(row) * size_t(texture->width) + size_t(x0)) * b, rowBytes);
    // Right, bottom and back are exclusive, so a flat texture needs a back of 1.
    const D3D11_BOX box{UINT(x0), UINT(y0), 0, UINT(x1), UINT(y1), 1};
    g_Display.context->UpdateSubresource(texture->device->texture, 0, &box, rows.data(), UINT(rowBytes), 0);
    return true;
}

void GR_D3D_Write_Texture_Pixels(const uint8_t* pixels, DeviceTexture* texture, int32_t x, int32_t y, int32_t width,
                                 int32_t height) {
    // Flushing first keeps the order: draws issued before this call must not land on top of the
    // written pixels.
    GR_VertexBuilder_Flush();
    if (!pixels || !texture || width <= 0 || height <= 0) return;
    const ClippedRect r = Clip(texture, x, y, width, height);
    // Pending multisampled drawing is resolved before the write; otherwise the next resolve would
    // cover the new pixels.
    if (r.Empty() || !EnsureTexture(texture, true, kKeepMips) || !texture->device->texture) return;
    const size_t b = size_t(GR_Surface_Format_Size(texture->format));
    ID3D11Texture2D* target = texture->device->texture;
    // A rectangle wholly inside the texture goes up in one call straight from the caller's buffer.
    if (r.dx == 0 && r.dy == 0 && r.cw == width && r.ch == height) {
        const D3D11_BOX box{UINT(x), UINT(y), 0, UINT(x + width), UINT(y + height), 1};
        g_Display.context->UpdateSubresource(target, 0, &box, pixels, UINT(size_t(width) * b), 0);
        return;
    }
    for (int64_t i = 0; i < r.ch; ++i) {
        const D3D11_BOX box{UINT(r.x0), UINT(r.y0 + i), 0, UINT(r.x0 + r.cw), UINT(r.y0 + i + 1), 1};
        // Rows in the buffer stay the full width apart even when clipped: with x -10 and width 30,
        // the first visible pixel of a row is its eleventh.
        const uint8_t* row = pixels + (size_t(r.dy + i) * size_t(width) + size_t(r.dx)) * b;
        g_Display.context->UpdateSubresource(target, 0, &box, row, UINT(size_t(r.cw) * b), 0);
    }
}

// Returns a MemoryManager block of the full requested size, which the caller takes over, or null
// on failure. The part inside the texture is placed where it lies in the request.
uint8_t* GR_D3D_Read_Texture_Pixels(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    GR_VertexBuilder_Flush();
    if (!texture || width <= 0 || height <= 0) return nullptr;
    const ClippedRect r = Clip(texture, x, y, width, height);
    if (r.Empty()) return nullptr;
    const int64_t x0 = r.x0, y0 = r.y0, cw = r.cw, ch = r.ch;
    const int32_t b = GR_Surface_Format_Size(texture->format);
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(b);
    // A request no texture could answer is refused before any memory is claimed.
    if (bytes > (uint64_t(1) << 31)) return nullptr;
    if (!EnsureTexture(texture, true, kKeepMips) || !texture->device->texture) return nullptr;
    D3D11_TEXTURE2D_DESC desc{};
    // The staging texture has the size of the request, so the clipped part, copied to its corner,
    // fits.
    desc.Width = UINT(width);
    desc.Height = UINT(height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = GR_D3D_Get_DXGI_Format(texture->format);
    desc.SampleDesc = {1, 0};
    // The CPU cannot map a default-usage texture for reading, so the pixels go through a staging
    // copy.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    HRESULT hr = g_Display.device->CreateTexture2D(&desc, nullptr, &staging);
    GR_D3D_CHECK(hr, "GR_D3D_Device->CreateTexture2D");
    if (FAILED(hr)) return nullptr;
    const D3D11_BOX box{UINT(x0), UINT(y0), 0, UINT(x0 + cw), UINT(y0 + ch), 1};
    g_Display.context->CopySubresourceRegion(staging, 0, 0, 0, 0, texture->device->texture, 0, &box);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Without the do-not-wait flag, Map waits until the device has finished the copy.
    hr = g_Display.context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped);
    GR_D3D_CHECK(hr, "GR_D3D_Context->Map");
    if (FAILED(hr)) {
        SafeRelease(staging);
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(bytes), __FILE__, __LINE__, true));
    if (block) {
        const int64_t dx = r.dx, dy = r.dy;
        for (int64_t row = 0; row < ch; ++row) {
            // Rows are copied singly because the mapped pitch may be wider than a row. With x -10
            // and width 30, row 0 lands at pixel 10 of the block.
            std::memcpy(block + ((row + dy) * width + dx) * b, static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch,
                        size_t(cw * b));
        }
    }
    // Reached even when the allocation failed, so the staging texture is released and null is
    // returned.
    g_Display.context->Unmap(staging, 0);
    SafeRelease(staging);
    return block;
}

// Reads the frame target whatever set is bound. The format is written only when pixels are
// returned.
uint8_t* GR_D3D_Read_Render_Target_Pixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t* format) {
    DeviceTexture* frame = GR_Frame_Target();
    if (!frame) return nullptr;
    uint8_t* block = GR_D3D_Read_Texture_Pixels(frame, x, y, width, height);
    if (block && format) *format = frame->format;
    return block;
}

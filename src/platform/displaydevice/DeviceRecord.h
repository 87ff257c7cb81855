#pragma once

#include "platform/displaydevice/DisplayDevice.h"

#include <epoxy/gl.h>

#include <map>
#include <mutex>
#include <unordered_map>
#include <thread>
#include <utility>
#include <vector>

// What the display device's objects share, inside the layer only: the GL context, whether the
// device is lost, deletions queued from other threads and the linked programs.
namespace platform {

// Texture unit that creation and uploads bind to, so the context's units are left as bound.
inline constexpr GLenum kUploadUnit = GL_TEXTURE0 + 31;

// A clear that was asked for and not made yet: what it writes into its whole texture, or with
// `part` into `area` only (the rest holds that colour already).
struct PendingClear {
    bool colour = false;
    bool part = false;
    D3D11_RECT area = {};
    float rgba[4] = {};
    uint64_t held = 0;  // the name of what the texture holds until the colour clear is made
    UINT depthStencil = 0;  // D3D11_CLEAR_DEPTH and D3D11_CLEAR_STENCIL still to make
    float depth = 0;
    uint8_t stencil = 0;

    // A clear of all of the texture's colour and nothing else.
    bool WholeColour() const { return colour && !part && !depthStencil; }
};

struct DeviceRecord {
    void* context = nullptr;  // SDL_GLContext
    bool alive = true;  // false once the device is released and its context destroyed
    bool lost = false;
    HRESULT removedReason = S_OK;
    D3D_FEATURE_LEVEL featureLevel = D3D_FEATURE_LEVEL_11_1;
    std::thread::id owner;
    bool clipControl = false;  // GL_ARB_clip_control: otherwise vertex shaders get an epilogue
    float maxAnisotropy = 0;  // 0 without the anisotropic filtering extension
    GLuint scratchFramebuffers[2] = {};  // draw and read, for clears, copies and resolves
    GLuint vertexArray = 0;
    uint64_t nextShaderId = 1;
    // Programs by (vertex shader id, pixel shader id); 0 when the pair failed to link.
    std::map<std::pair<uint64_t, uint64_t>, GLuint> programs;
    // The texture units each linked program samples, one bit each, or kUnknownUnits when it
    // samples through anything but single 2D samplers; forgotten with the program.
    static constexpr uint32_t kUnknownUnits = ~0u;
    std::map<std::pair<uint64_t, uint64_t>, uint32_t> sampledUnits;
    ID3D11DeviceContext* immediate = nullptr;  // not a reference: the context's owner holds it
    // Clears of whole single-level textures wait here until something reads the texture or writes
    // part of it; a copy over all of it or a later clear replaces them unmade. A frame whose target
    // is cleared and then covered whole, or whose depth is cleared and never tested, costs no pass.
    std::unordered_map<ID3D11Texture2D*, PendingClear> pendingClears;
    // What is known of the pixels of textures whose whole clear was asked for: a clear to the colour
    // they already hold only clears what was drawn since, and draws from them can be limited to
    // what they hold. Forgotten when something writes them beyond what draws bound.
    std::unordered_map<ID3D11Texture2D*, KnownPixels> knownPixels;
    // A copy of all of a texture into a swap chain's back buffer, not made yet: the present shows
    // the source itself (see PresentCopies.cpp). `to` is null when no copy waits. The last source
    // is held until the next copy is asked or the device closes: letting it go where the copy is
    // made or let go, amid a write, could free a texture still being written.
    struct PresentCopy {
        ID3D11Texture2D* to = nullptr;
        ID3D11Texture2D* from = nullptr;
        bool presented = false;
    } presentCopy;

    std::mutex queueLock;
    std::vector<DeviceObject*> queued;  // released on other threads, freed on the owner's

    // Makes this device's context current on the calling (owner) thread and frees what other
    // threads released. False when the device is gone.
    bool Enter();
    // Frees an object whose count reached 0: at once on the owner thread, else queued.
    void Dispose(DeviceObject* object);
    // Forgets programs that use the shader.
    void ForgetShader(uint64_t id);
    // Destroys the context; objects still held afterwards free nothing on GL.
    void Close();
};

// The device that draws now (null before the first and after its release).
std::shared_ptr<DeviceRecord>& DeviceRecord_Live();
// Whether the layer was asked to stop on GL errors.
bool DeviceRecord_DebugChecks();
// The counters of the live device's draws.
DrawCounters& DeviceRecord_Counters();
// The way dynamic vertex buffers are filled.
VertexUpload DeviceRecord_VertexUpload();
// Whether work whose result is known may be left out (see DisplayDevice_SetLeaveOut).
bool DeviceRecord_LeavesOut();
// A loss injected for the next Present or ResizeBuffers; S_OK when none. Taking it clears it.
std::pair<HRESULT, HRESULT> DeviceRecord_TakeInjectedLoss();

// Reaches the private parts of the objects from the layer's own files.
struct DeviceAccess {
    static GLuint TextureName(ID3D11Texture2D* texture) { return texture->name_; }
    static GLenum TextureTarget(ID3D11Texture2D* texture) { return texture->target_; }
    static const D3D11_TEXTURE2D_DESC& TextureDesc(ID3D11Texture2D* texture) { return texture->desc_; }
    static ID3D11Texture2D* NewTexture(std::shared_ptr<DeviceRecord> record, const D3D11_TEXTURE2D_DESC& desc) {
        return new ID3D11Texture2D(std::move(record), desc);
    }
    // Makes a texture on the device, as the device's CreateTexture2D does once it is usable.
    static HRESULT CreateTexture(const std::shared_ptr<DeviceRecord>& record, const D3D11_TEXTURE2D_DESC* desc,
                                 const D3D11_SUBRESOURCE_DATA* initial, ID3D11Texture2D** out);
    // Present and other work outside the context leave GL state the context must set again.
    static void MarkContextDirty(ID3D11DeviceContext* context);
    // Makes the clear still pending on the texture, before GL reads it outside the context.
    static void MakePendingClear(ID3D11DeviceContext* context, ID3D11Texture2D* texture);
    // Drops what the context keeps for a texture that goes.
    static void ForgetTexture(ID3D11DeviceContext* context, ID3D11Texture2D* texture);
    // What a present of `backBuffer` shows: the source of a copy into it still waiting (whose
    // pixels were made when the copy was asked), or the back buffer itself.
    static ID3D11Texture2D* PresentedTexture(ID3D11DeviceContext* context, ID3D11Texture2D* backBuffer);
    static const DeviceRecord& Record(ID3D11DeviceContext* context);
    // Compiles a pixel shader on the device; null when it does not compile.
    static ID3D11PixelShader* NewPixelShader(const std::shared_ptr<DeviceRecord>& record, const std::string& text);
};

}  // namespace platform

#pragma once

#include "platform/displaydevice/ContentIds.h"
#include "platform/displaydevice/DeviceRecord.h"

#include <epoxy/gl.h>

#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <unordered_map>
#include <vector>

// What the immediate context holds, shared by the layer's files that draw through it.
namespace platform {

inline constexpr UINT kConstantSlots = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
inline constexpr UINT kTextureSlots = D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT;
inline constexpr UINT kTargets = 4;

inline constexpr D3D11_BLEND_DESC kDefaultBlend = {
    0, 0, {{0, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, 0xf}}};
inline constexpr D3D11_DEPTH_STENCIL_DESC kDefaultDepthStencil = {
    1, D3D11_DEPTH_WRITE_MASK_ALL, D3D11_COMPARISON_LESS, 0, 0xff, 0xff,
    {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS},
    {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS}};
inline constexpr D3D11_RASTERIZER_DESC kDefaultRasterizer = {D3D11_FILL_SOLID, D3D11_CULL_BACK, 0, 0, 0, 0, 1, 0, 0, 0};

// Only clears of a whole single-level 2D texture wait: one pending clear then stands for all of
// the texture's pixels.
inline bool Deferrable(ID3D11Texture2D* texture, UINT mip) {
    return mip == 0 && DeviceAccess::TextureName(texture) && DeviceAccess::TextureTarget(texture) == GL_TEXTURE_2D &&
           DeviceAccess::TextureDesc(texture).MipLevels == 1;
}

// Everything bound to the context. Whoever keeps bindings holds one reference on each object.
struct ContextBindings {
    std::array<ID3D11RenderTargetView*, kTargets> targets{};
    ID3D11DepthStencilView* depth = nullptr;
    ID3D11BlendState* blend = nullptr;
    std::array<float, 4> blendFactor{};
    ID3D11DepthStencilState* depthStencil = nullptr;
    UINT stencilRef = 0;
    ID3D11RasterizerState* rasterizer = nullptr;
    D3D11_VIEWPORT viewport{};
    D3D11_RECT scissor{};
    std::array<ID3D11ShaderResourceView*, kTextureSlots> textures{};
    std::array<ID3D11SamplerState*, kTextureSlots> samplers{};
    ID3D11VertexShader* vertexShader = nullptr;
    ID3D11PixelShader* pixelShader = nullptr;
    std::array<ID3D11Buffer*, kConstantSlots> vertexConstants{};
    std::array<ID3D11Buffer*, kConstantSlots> pixelConstants{};
    ID3D11InputLayout* layout = nullptr;
    ID3D11Buffer* vertexBuffer = nullptr;
    UINT stride = 0, offset = 0;
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;

    // Where vertex `start` of a draw begins in the bound vertex buffer, in bytes.
    size_t VertexByte(UINT start) const { return (size_t(start) + offset / stride) * stride + offset % stride; }
    // Calls `f` with a reference to every object pointer.
    template <class F>
    void ForEachHeld(F&& f) {
        for (auto*& view : targets) f(view);
        f(depth);
        f(blend);
        f(depthStencil);
        f(rasterizer);
        for (auto*& view : textures) f(view);
        for (auto*& sampler : samplers) f(sampler);
        f(vertexShader);
        f(pixelShader);
        for (auto*& buffer : vertexConstants) f(buffer);
        for (auto*& buffer : pixelConstants) f(buffer);
        f(layout);
        f(vertexBuffer);
    }
};

// What is bound, and which GL state is stale.
struct ID3D11DeviceContext::State : ContextBindings {
    GLuint framebuffer = 0;
    bool targetsDirty = true, blendDirty = true, depthDirty = true, rasterDirty = true, viewportDirty = true;
    bool texturesDirty = true, constantsDirty = true, attributesDirty = true;
    // The draw being made copies texels (see TexelCopies.cpp), so the depth-stencil texture is
    // left off the framebuffer; and whether the framebuffer holds it now.
    bool copiesTexels = false, depthAttached = false;
    // The texture that draw samples on its first unit in place of the one bound, when not 0.
    GLuint twin = 0;
    // The attribute set-up last made: layout, buffer, stride and the byte base of vertex 0.
    const ID3D11InputLayout* attributeLayout = nullptr;
    GLuint attributeBuffer = 0;
    UINT attributeStride = 0, attributeBase = 0;
    GLuint program = 0;
    // What each texture unit holds in GL, so unchanged units are not bound again (GL drivers
    // revalidate on every bind).
    std::array<GLuint, kTextureSlots> unitTextures{}, unitSamplers{};
    // The pixels outside which the next draw changes nothing, when it was told.
    bool limited = false;
    D3D11_RECT limit{};
    ContentKey drawKey;  // kept so that naming a draw's result allocates nothing
    std::vector<D3D11_RECT> pieces;  // likewise, the parts a draw is split into
    // What zero-sampled draws were found to do, by what they read; and the one-pixel float target
    // that finds it.
    enum class ZeroProbe : uint8_t {
        Leaves,
        Writes,
        // The pixel at the middle of the draw's bound was not drawn: nothing is known of the
        // form, and a draw whose own pixel can be told is worked out again.
        MissedMiddle,
        // Not drawn either at a pixel inside the draw's first triangle (a sliver of one).
        MissedInside,
    };
    std::unordered_map<uint64_t, ZeroProbe> zeroSampledLeaves;
    ID3D11Texture2D* probe = nullptr;
    ID3D11RenderTargetView* probeView = nullptr;

    void MarkAllDirty() {
        targetsDirty = blendDirty = depthDirty = rasterDirty = viewportDirty = true;
        texturesDirty = constantsDirty = attributesDirty = true;
        attributeLayout = nullptr;
        unitTextures.fill(~0u);
        unitSamplers.fill(~0u);
    }
    // Binds everything anew, holding the new objects and letting the old go; GL state is sent
    // again only for what changed.
    void Bind(const ContextBindings& bindings) {
        ContextBindings old = *this;
        static_cast<ContextBindings&>(*this) = bindings;
        ForEachHeld([](auto* object) {
            if (object) object->AddRef();
        });
        targetsDirty |= targets != old.targets || depth != old.depth;
        blendDirty |= blend != old.blend || blendFactor != old.blendFactor;
        depthDirty |= depthStencil != old.depthStencil || stencilRef != old.stencilRef;
        rasterDirty |= rasterizer != old.rasterizer;
        viewportDirty |= rasterizer != old.rasterizer || std::memcmp(&viewport, &old.viewport, sizeof viewport) != 0 ||
                         std::memcmp(&scissor, &old.scissor, sizeof scissor) != 0;
        texturesDirty |= textures != old.textures || samplers != old.samplers;
        constantsDirty |= vertexConstants != old.vertexConstants || pixelConstants != old.pixelConstants;
        old.ForEachHeld([](auto*& object) { SafeRelease(object); });
    }
};

// Bindings kept apart from the context, one reference held on each object.
class HeldBindings {
public:
    explicit HeldBindings(const ContextBindings& bindings) : bindings_(bindings) {
        bindings_.ForEachHeld([](auto* object) {
            if (object) object->AddRef();
        });
    }
    HeldBindings(HeldBindings&& other) noexcept : bindings_(std::exchange(other.bindings_, {})) {}
    HeldBindings(const HeldBindings&) = delete;
    HeldBindings& operator=(const HeldBindings&) = delete;
    HeldBindings& operator=(HeldBindings&&) = delete;
    ~HeldBindings() {
        bindings_.ForEachHeld([](auto*& object) { SafeRelease(object); });
    }
    const ContextBindings& get() const { return bindings_; }

private:
    ContextBindings bindings_;
};

struct Recording;

// What a texture held once its kept draws up to `draws` were made, named `content`.
struct KeptVersion {
    std::shared_ptr<Recording> recording;
    size_t draws = 0;
    uint64_t content = 0;
};

// A draw kept instead of made: what was bound (its targets, vertex and constant buffers left out),
// copies of the bytes it read from those buffers, and the textures it samples that were themselves
// kept draws then, by the version it saw.
struct RecordedDraw {
    HeldBindings bindings;
    std::vector<uint8_t> vertices;
    std::array<std::vector<uint8_t>, 2 * kConstantSlots> constants;  // vertex stage's, then pixel stage's
    std::vector<std::pair<UINT, KeptVersion>> versions;  // by texture slot
    UINT count = 0;
    D3D11_RECT bound{};
    bool clipped = false, rasterised = false;
};

// The draws kept for a texture since its clear. When the clear was of the whole texture they make
// it from nothing, so what they made at any point can be made again elsewhere.
struct Recording {
    ID3D11Texture2D* texture = nullptr;  // held by every draw that samples a version of it
    float rgba[4] = {};
    bool whole = false;
    std::vector<RecordedDraw> draws;
    std::vector<ID3D11Texture2D*> sampled;  // whose pixels the draws read, through versions too
    size_t bytes = 0;
};

// The draws kept per target, and what they are made with when they are made after all: buffers
// for their bytes and textures for versions no texture holds any more.
struct ID3D11DeviceContext::Recordings {
    struct Scratch {
        ID3D11Texture2D* texture = nullptr;
        ID3D11RenderTargetView* target = nullptr;
        ID3D11ShaderResourceView* view = nullptr;
        bool busy = false;

        void Release() {
            SafeRelease(view);
            SafeRelease(target);
            SafeRelease(texture);
        }
    };
    std::unordered_map<ID3D11Texture2D*, std::shared_ptr<Recording>> byTarget;
    ID3D11Buffer* vertices = nullptr;
    std::array<ID3D11Buffer*, 2 * kConstantSlots> constants{};
    std::vector<Scratch> scratch;
    // Versions made for the kept draws being made, each view held; let go when those are done.
    struct Made {
        const Recording* recording = nullptr;
        size_t draws = 0;
        ID3D11ShaderResourceView* view = nullptr;
    };
    std::vector<Made> made;
    int replaying = 0;  // nesting of resolves; what was made for them goes when it is back at 0
    std::vector<ID3D11Texture2D*> filling;  // textures whose kept draws are being made: not whole yet
    ~Recordings();
};

}  // namespace platform

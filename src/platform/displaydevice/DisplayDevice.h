#pragma once

#include "platform/displaydevice/DeviceTypes.h"
#include "platform/displaydevice/SampleFactor.h"
#include "platform/displaydevice/SampleReduction.h"
#include "platform/displaydevice/SamplingReach.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The display device: a device, an immediate context, a swap chain and its outputs, textures,
// views, buffers, state objects, shaders and input layouts, in the shape the graphics code was
// written against, drawn with OpenGL 3.3 core on the game window.
//
// Objects are reference-counted (every Create and Get hands out one reference) and the context
// holds a reference to whatever is bound. GL runs on the thread that made the device; a release
// from another thread queues the deletion for that thread. Shader "bytecode" is GLSL 330 core
// text; the input names are the semantics (POSITION0, COLOR0, ...).
namespace platform {

struct AttributeFormat;
struct DeviceRecord;
class ID3D11Device;

// What is known of a texture's pixels: every one holds `rgba` but perhaps those in `changed`
// (right and bottom excluded; none when it is empty). Within `changed`, the pixels that may differ
// all lie in the first `partCount` of `parts`: a surface of a few texts far apart is then known to
// hold little, though what bounds them all is most of it.
struct KnownPixels {
    static constexpr UINT kMaxParts = 8;
    float rgba[4] = {};
    D3D11_RECT changed = {};
    std::array<D3D11_RECT, kMaxParts> parts = {};
    UINT partCount = 0;
    UINT width = 0, height = 0;
    // Takes in pixels that may now differ; past `kMaxParts` parts the two that add the fewest
    // pixels become one.
    void Grow(const D3D11_RECT& area);
    // Keeps only what lies within the first `width` x `height` pixels.
    void Crop(UINT width, UINT height);
};

// What every device object shares: its reference count and the device it belongs to.
class DeviceObject {
public:
    DeviceObject(const DeviceObject&) = delete;
    DeviceObject& operator=(const DeviceObject&) = delete;
    UINT AddRef();
    UINT Release();

protected:
    explicit DeviceObject(std::shared_ptr<DeviceRecord> record);
    virtual ~DeviceObject();
    // Deletes the GL objects; runs with the device's context current, or never when it is gone.
    virtual void FreeGl() {}
    // True when the object belongs to the device that is live now; a debug assertion otherwise.
    bool Usable() const;

    std::shared_ptr<DeviceRecord> record_;

private:
    std::atomic<UINT> refs_{1};
    friend struct DeviceRecord;
};

class ID3D11Resource : public DeviceObject {
protected:
    using DeviceObject::DeviceObject;
};

class ID3D11Texture2D : public ID3D11Resource {
public:
    void GetDesc(D3D11_TEXTURE2D_DESC* desc) const { *desc = desc_; }

private:
    ID3D11Texture2D(std::shared_ptr<DeviceRecord> record, const D3D11_TEXTURE2D_DESC& desc);
    ~ID3D11Texture2D() override;
    void FreeGl() override;
    D3D11_TEXTURE2D_DESC desc_;
    uint32_t name_ = 0;  // GL texture; 0 for staging textures, which live in staging_
    uint32_t target_ = 0;
    std::vector<uint8_t> staging_;
    bool mapped_ = false;
    // The name of what the texture holds once every clear asked for is made (see ContentIds.h).
    uint64_t content_;
    // What it held at the ends of its last few runs of draws (each ended by a whole clear), and
    // whether the last such run ended in one of them: only then are its next draws kept, so that
    // a texture drawn anew every frame pays nothing for keeping them.
    std::array<uint64_t, 4> ends_{};
    uint32_t endCount_ = 0;
    bool repeats_ = false;
    // When its 8-bit colour is not held blue first, a copy held so for draws that copy its texels
    // one to one (see TexelCopies.cpp), what it held when that copy was made, and what it held at
    // the last such draw.
    uint32_t twin_ = 0;
    uint64_t twinContent_ = 0, copiedContent_ = 0;
    bool backBuffer_ = false;  // a swap chain's, which a present shows and then need not keep
    friend class ID3D11Device;
    friend class ID3D11DeviceContext;
    friend class IDXGISwapChain;
    friend struct DeviceAccess;
};

class ID3D11Buffer : public ID3D11Resource {
public:
    void GetDesc(D3D11_BUFFER_DESC* desc) const { *desc = desc_; }

private:
    ID3D11Buffer(std::shared_ptr<DeviceRecord> record, const D3D11_BUFFER_DESC& desc);
    void FreeGl() override;
    D3D11_BUFFER_DESC desc_;
    uint32_t name_ = 0;
    uint32_t target_ = 0;
    // Constant buffers and CPU-shadowed vertex buffers keep their bytes here.
    std::vector<uint8_t> shadow_;
    bool mapped_ = false;
    // The name of what a buffer without a CPU copy holds; one with a copy is named by its bytes.
    uint64_t content_;
    friend class ID3D11Device;
    friend class ID3D11DeviceContext;
};

// A view names its texture and holds a reference to it.
class ID3D11View : public DeviceObject {
public:
    void GetResource(ID3D11Resource** resource);

protected:
    ID3D11View(std::shared_ptr<DeviceRecord> record, ID3D11Texture2D* texture, DXGI_FORMAT format, UINT mip);
    ~ID3D11View() override;
    ID3D11Texture2D* texture_;
    DXGI_FORMAT format_;
    UINT mip_;
    friend class ID3D11Device;
    friend class ID3D11DeviceContext;
};
class ID3D11ShaderResourceView : public ID3D11View {
    using ID3D11View::ID3D11View;
    friend class ID3D11Device;
    friend class ID3D11DeviceContext;
};
class ID3D11RenderTargetView : public ID3D11View {
    using ID3D11View::ID3D11View;
    friend class ID3D11Device;
    friend class ID3D11DeviceContext;
};
class ID3D11DepthStencilView : public ID3D11View {
    using ID3D11View::ID3D11View;
    friend class ID3D11Device;
};

class ID3D11BlendState : public DeviceObject {
    ID3D11BlendState(std::shared_ptr<DeviceRecord> record, const D3D11_BLEND_DESC& desc)
        : DeviceObject(std::move(record)), desc_(desc) {}
    D3D11_BLEND_DESC desc_;
    friend class ID3D11Device;
    friend class ID3D11DeviceContext;
};
class ID3D11DepthStencilState : public DeviceObject {
    ID3D11DepthStencilState(std::shared_ptr<DeviceRecord> record, const D3D11_DEPTH_STENCIL_DESC& desc)
        : DeviceObject(std::move(record)), desc_(desc) {}
    D3D11_DEPTH_STENCIL_DESC desc_;
    friend class ID3D11Device;
    friend class ID3D11DeviceContext;
};
class ID3D11RasterizerState : public DeviceObject {
    ID3D11RasterizerState(std::shared_ptr<DeviceRecord> record, const D3D11_RASTERIZER_DESC& desc)
        : DeviceObject(std::move(record)), desc_(desc) {}
    D3D11_RASTERIZER_DESC desc_;
    friend class ID3D11Device;
    friend class ID3D11DeviceContext;
};
class ID3D11SamplerState : public DeviceObject {
    ID3D11SamplerState(std::shared_ptr<DeviceRecord> record, const D3D11_SAMPLER_DESC& desc);
    void FreeGl() override;
    D3D11_SAMPLER_DESC desc_;
    uint32_t name_ = 0;
    friend class ID3D11Device;
    friend class ID3D11DeviceContext;
};

// One vertex-shader input: its declared name, the semantic it carries and its attribute location.
struct ShaderInput {
    std::string name;
    std::string semantic;
    UINT index;
    UINT location;
};

// A compiled stage. Programs are linked per vertex and pixel pair when first drawn.
class ID3D11DeviceChildShader : public DeviceObject {
protected:
    ID3D11DeviceChildShader(std::shared_ptr<DeviceRecord> record, uint32_t name, uint64_t id)
        : DeviceObject(std::move(record)), name_(name), id_(id) {}
    void FreeGl() override;
    uint32_t name_;
    uint64_t id_;
    friend class ID3D11Device;
    friend class ID3D11DeviceContext;
};
class ID3D11VertexShader : public ID3D11DeviceChildShader {
    using ID3D11DeviceChildShader::ID3D11DeviceChildShader;
    std::vector<ShaderInput> inputs_;
    // Outputs that are an input as it is, by name: (output, input).
    std::vector<std::pair<std::string, std::string>> passed_;
    VertexPlacement placement_;
    bool builtinTextured_ = false;  // the built-in 2D textured stage
    friend class ID3D11Device;
    friend class ID3D11DeviceContext;
};
class ID3D11PixelShader : public ID3D11DeviceChildShader {
    ID3D11PixelShader(std::shared_ptr<DeviceRecord> record, uint32_t name, uint64_t id, std::string text)
        : ID3D11DeviceChildShader(std::move(record), name, id), text_(std::move(text)) {}
    ~ID3D11PixelShader() override;
    std::string text_;
    // The shader with every texture it samples read as transparent black (see ZeroSampling.cpp),
    // made on its first use; null when it could not be made.
    ID3D11PixelShader* zeroSampled_ = nullptr;
    bool zeroSampledTried_ = false;
    // The inputs that form reads, and whether its result depends on nothing else that differs
    // between its pixels (their position, say); only then can one pixel stand for all.
    std::vector<std::string> zeroReads_;
    bool zeroPlaceFree_ = false;
    // How far from its coordinate the shader samples, read on the first draw that could use it.
    SamplingReach reach_;
    bool reachRead_ = false;
    // The texture whose sample its output is, times finite factors; read likewise.
    SampleFactor factor_;
    bool factorRead_ = false, hasFactor_ = false;
    // Its tokens for reading what it writes while textures hold one colour (SampleReduction.h),
    // read on the first draw that could use them; none when they cannot be read.
    std::vector<std::string> reductionTokens_;
    bool reductionTokensRead_ = false;
    SampleReductionMemo reductionMemo_;
    // The built-in textured shader (texel times colour, nothing else), and the form of it that
    // writes the texel alone, made on its first use.
    bool plainTextured_ = false;
    ID3D11PixelShader* texelForm_ = nullptr;
    bool texelFormTried_ = false;
    friend class ID3D11Device;
    friend class ID3D11DeviceContext;
    friend struct DeviceAccess;
};

class ID3D11InputLayout : public DeviceObject {
    struct Attribute {
        UINT location;
        DXGI_FORMAT format;
        UINT offset;
    };
    ID3D11InputLayout(std::shared_ptr<DeviceRecord> record, std::vector<Attribute> attributes)
        : DeviceObject(std::move(record)), attributes_(std::move(attributes)) {}
    std::vector<Attribute> attributes_;
    friend class ID3D11Device;
    friend class ID3D11DeviceContext;
};

class ID3D11ClassLinkage;
class IDXGIDevice;
struct Recording;
struct KeptVersion;
class IDXGIAdapter;
class IDXGIFactory;
class IDXGIOutput;
class IDXGISwapChain;
class ID3D11DeviceContext;

class ID3D11Device : public DeviceObject {
public:
    HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initial, ID3D11Buffer** out);
    HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initial,
                            ID3D11Texture2D** out);
    HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                     ID3D11ShaderResourceView** out);
    HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                   ID3D11RenderTargetView** out);
    HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                   ID3D11DepthStencilView** out);
    HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** out);
    HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** out);
    HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** out);
    HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** out);
    HRESULT CreateVertexShader(const void* bytecode, size_t length, ID3D11ClassLinkage* linkage,
                               ID3D11VertexShader** out);
    HRESULT CreatePixelShader(const void* bytecode, size_t length, ID3D11ClassLinkage* linkage,
                              ID3D11PixelShader** out);
    HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode,
                              size_t length, ID3D11InputLayout** out);
    HRESULT CheckFormatSupport(DXGI_FORMAT format, UINT* support);
    HRESULT CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT samples, UINT* levels);
    HRESULT GetDeviceRemovedReason();
    D3D_FEATURE_LEVEL GetFeatureLevel() const;
    HRESULT QueryInterface(IDXGIDevice** out);

private:
    using DeviceObject::DeviceObject;
    ~ID3D11Device() override;
    HRESULT Check() const;
    // Sampler states by the bytes of their description, one reference held on each: a description
    // asked for again gets the same object, so a graphics layer that makes its samplers anew
    // whenever their settings change makes and deletes no GL sampler for a frame that repeats.
    std::map<std::array<uint8_t, sizeof(D3D11_SAMPLER_DESC)>, ID3D11SamplerState*> samplers_;
    friend HRESULT D3D11CreateDevice(IDXGIAdapter*, D3D_DRIVER_TYPE, void*, UINT, const D3D_FEATURE_LEVEL*, UINT,
                                     UINT, ID3D11Device**, D3D_FEATURE_LEVEL*, ID3D11DeviceContext**);
};

// The immediate context: what is bound, and the operations that draw, clear and copy.
class ID3D11DeviceContext : public DeviceObject {
public:
    void OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth);
    void OMSetBlendState(ID3D11BlendState* state, const float factor[4], UINT sampleMask);
    void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef);
    void RSSetState(ID3D11RasterizerState* state);
    void RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports);
    void RSSetScissorRects(UINT count, const D3D11_RECT* rects);
    void PSSetShaderResources(UINT slot, UINT count, ID3D11ShaderResourceView* const* views);
    void PSSetSamplers(UINT slot, UINT count, ID3D11SamplerState* const* samplers);
    void VSSetShader(ID3D11VertexShader* shader, void* const* instances, UINT instanceCount);
    void PSSetShader(ID3D11PixelShader* shader, void* const* instances, UINT instanceCount);
    void VSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers);
    void PSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers);
    void IASetInputLayout(ID3D11InputLayout* layout);
    void IASetVertexBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                            const UINT* offsets);
    void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology);
    HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP kind, UINT flags,
                D3D11_MAPPED_SUBRESOURCE* mapped);
    void Unmap(ID3D11Resource* resource, UINT subresource);
    void UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                           UINT rowPitch, UINT depthPitch);
    void Draw(UINT count, UINT start);
    void ClearRenderTargetView(ID3D11RenderTargetView* view, const float colour[4]);
    void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT flags, float depth, uint8_t stencil);
    void CopySubresourceRegion(ID3D11Resource* dest, UINT destSubresource, UINT x, UINT y, UINT z,
                               ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* box);
    void ResolveSubresource(ID3D11Resource* dest, UINT destSubresource, ID3D11Resource* source,
                            UINT sourceSubresource, DXGI_FORMAT format);
    void Flush();
    // The layer's own: the next Draw changes no pixel outside `area` (target pixels, right and
    // bottom excluded). It is scissored to it, and what is known of its targets grows by no more.
    void LimitNextDraw(const D3D11_RECT& area);

private:
    explicit ID3D11DeviceContext(std::shared_ptr<DeviceRecord> record);
    // A clear of the whole texture to `colour`, made later or, when it holds that colour but
    // where it was drawn since, only there.
    void AskClear(ID3D11Texture2D* texture, const float colour[4]);
    void ClearColourNow(ID3D11Texture2D* texture, UINT mip, const float colour[4], const D3D11_RECT* area = nullptr);
    // Whether the texture level is the first of the targets set, on a framebuffer whose every
    // attachment is its size.
    bool ClearsOnDrawTargets(const ID3D11Texture2D* texture, UINT mip) const;
    void ClearDepthStencilNow(ID3D11Texture2D* texture, UINT flags, float depth, uint8_t stencil);
    // Blending that takes nothing of the source (both its factors zero, added) leaves a transparent
    // black pixel of an 8-bit target as it is, whatever the shader writes: the fragment is clamped,
    // so every factor is finite and 0 times it stays 0. A draw so blended into one target known to
    // be transparent black but in `area`, writing no depth or stencil, changes no pixel outside it.
    bool ZeroSourceReach(D3D11_RECT* area) const;
    // Makes the clear pending on the texture, if any.
    void MakePendingClear(ID3D11Texture2D* texture);
    // A whole copy into a back buffer waits for the present (see PresentCopies.cpp): whether this
    // one does; what a write into either texture does to a copy waiting; making it; letting it go,
    // and doing so for a texture about to be replaced whole; and asking it again for the next
    // present when the same copy is asked again.
    bool DefersPresentCopy(ID3D11Texture2D* to, ID3D11Texture2D* from);
    void PresentCopyBeforeWrite(ID3D11Texture2D* texture);
    void MakePresentCopy();
    void DropPresentCopy();
    void LetGoPresentCopyInto(ID3D11Texture2D* texture);
    void RenewPresentCopyInto(ID3D11Texture2D* texture);
    // Copies texels of `from`'s level `sourceSubresource` in (left, top)-(right, bottom) to (x, y) of
    // `to`'s level `destSubresource`, now: with what waits on both made first, or as the two hold
    // them in GL (the target's readers already made).
    void CopyNow(ID3D11Texture2D* to, UINT destSubresource, UINT x, UINT y, ID3D11Texture2D* from,
                 UINT sourceSubresource, UINT left, UINT top, UINT right, UINT bottom);
    void CopyPixelsNow(ID3D11Texture2D* to, UINT destSubresource, UINT x, UINT y, ID3D11Texture2D* from,
                       UINT sourceSubresource, UINT left, UINT top, UINT right, UINT bottom);
    // The one target whose content a draw's result is named from (see ContentIds.h): a single
    // colour target of one level, with no depth or stencil tested. Null for any other draw.
    ID3D11Texture2D* FollowedTarget() const;
    // Names what the draw about to be made leaves in its targets, from the pixels it may change
    // (`bound`, rasterised or not) and everything it reads.
    void FollowContent(const D3D11_RECT& bound, bool rasterised, UINT count, UINT start);
    uint64_t DrawnContent(uint64_t before, const D3D11_RECT& bound, bool rasterised, UINT count, UINT start);
    // A draw into a followed target whose whole clear still waits is kept, with copies of the
    // bytes it reads, instead of made (true then). The kept draws are made, or left out with their
    // clear when the target already holds what they would leave, once something needs the target.
    bool Record(const D3D11_RECT& bound, bool clipped, bool rasterised, UINT count, UINT start);
    void Resolve(ID3D11Texture2D* texture);
    // Makes the versions the first `draws` kept draws of a recording sample, then those draws
    // into the view.
    void MakeVersions(const Recording& recording, size_t draws);
    void Replay(const Recording& recording, size_t draws, ID3D11RenderTargetView* into);
    // A view of what the version holds: its texture's own when that still holds it, else a spare
    // texture made to hold it; made once per resolve, held until it ends (null if no texture could
    // be made).
    ID3D11ShaderResourceView* MakeVersion(const KeptVersion& version);
    // Resolves the kept draws that read the texture, before its pixels change.
    void BeforeWrite(ID3D11Texture2D* texture);
    // Drops the kept draws of a texture whose pixels are replaced whole or that goes.
    void ForgetRecording(ID3D11Texture2D* texture);
    // The program of the bound shader pair, linked on its first use; 0 when the pair does not link.
    uint32_t LinkedProgram();
    // Makes a draw with what is bound and its program, `bound` being the pixels it may change
    // (scissored to them when `clipped`); draws nothing but state when not `rasterised`.
    void DrawNow(uint32_t program, UINT count, UINT start, const D3D11_RECT& bound, bool clipped, bool rasterised);
    // Binds the context's framebuffer with the targets and depth-stencil set, when they changed; the
    // depth-stencil is left off while a draw that copies texels is made.
    void BindTargets();
    // What is known of the targets' pixels grows by what a draw may have changed.
    void GrowKnownPixels(const D3D11_RECT& bound);
    // Makes the pending clears of what the next draw reads or writes.
    void MakeDrawClears();
    // The bound pixel shader with its samples made constant, when every texture the linked
    // `program` samples is known to be transparent black everywhere; null otherwise.
    ID3D11PixelShader* ZeroSampledShader(uint32_t program);
    // The shader's zero-sampled form, made on its first use; null when it cannot be made.
    ID3D11PixelShader* ZeroSampledForm(ID3D11PixelShader* shader);
    // The texture units the linked `program` samples, one bit each; 0 when not known.
    uint32_t UnitsSampled(uint32_t program);
    // Whether the texture on `slot` is known to hold transparent black outside `content` (empty
    // when everywhere), and its sampler reads no further from a coordinate than its neighbours.
    bool HoldsTransparentBlackOutside(UINT slot, D3D11_RECT* content) const;
    bool HoldsTransparentBlack(UINT slot) const;
    // The pixels outside which a draw changes nothing: there every sample its pixel shader takes
    // reads transparent black, and the zero-sampled form leaves the target as it is. False when
    // that cannot be shown (see SamplingReach.cpp). `pieces` are rectangles within `area` that
    // overlap none of the others and hold every pixel the draw may change.
    bool ZeroOutsideReach(uint32_t program, const D3D11_RECT& bound, UINT count, UINT start, D3D11_RECT* area,
                          std::vector<D3D11_RECT>* pieces);
    // Whether the blend and targets leave every pixel as it is where the shader writes alpha 0
    // (any colour), or when `black`, where it writes transparent black.
    bool KeepsTargetUnderZero(bool black) const;
    // The unit, among the `units` sampled, of the texture whose sample the bound pixel shader's
    // output is times factors that are finite for this draw's vertices (see SampleFactor.h); -1
    // when there is none.
    int FactorUnit(uint32_t units, UINT count, UINT start);
    // The bound input layout's attribute that feeds the pixel input `read`, which the vertex shader
    // passes on unchanged, with its format; null when there is none or its format is unknown.
    const ID3D11InputLayout::Attribute* PassedAttribute(const std::string& read, AttributeFormat* format) const;
    // The bytes of the draw's `count` vertices from `start`, in the bound buffer's CPU copy; null
    // when the copy is not kept or holds fewer.
    const uint8_t* DrawnVertices(UINT count, UINT start) const;
    // The clip-space corners of the draw's triangles, three each, placed as `placement` says, with
    // the texture coordinates the pixel input `coordinate` takes there.
    bool PlacedCorners(const VertexPlacement& placement, const std::string& coordinate, UINT count, UINT start,
                       std::vector<ClipCorner>* corners) const;
    // Whether the draw about to be made only copies texels through the built-in textured shader,
    // or a shader that writes what it would, so that the fast path takes it with the same pixels
    // (see TexelCopies.cpp); its state alone, then with its vertices.
    bool TexelCopyState();
    // Whether the bound pixel shader writes texture(PSTexture0, vUv) * vColour exactly, with the
    // textures it samples that are known to hold one colour as they are now.
    bool SamplesTexelTimesColour();
    // The 8-bit values the texture on `slot` is known to hold everywhere, as its sampler reads it.
    bool HeldTexelOf(UINT slot, HeldTexel* texel) const;
    // `covers`, when given, tells whether the draw's triangles cover the whole target (two
    // splitting it along a diagonal); `whole`, whether they do so and also put each texel of the
    // texture on the pixel of the same place.
    bool CopiesTexels(UINT count, UINT start, bool* whole = nullptr, bool* covers = nullptr);
    // Whether a draw CopiesTexels found covering its target writes every pixel of it within
    // `bound` whatever it held: its blend writes what the shader gives, `bound` is the whole
    // target, and it does not sample the target itself.
    bool ReplacesAll(const D3D11_RECT& bound) const;
    // The texture a draw that CopiesTexels found whole writes over all of a target of its size and
    // format, replacing what was there, so that the target then holds that texture's pixels; null
    // for any other draw.
    ID3D11Texture2D* ReplacingSource(const D3D11_RECT& bound) const;
    // Lets go of a whole colour clear of the target still waiting, with no draws kept over it, as
    // the draw about to be made writes every pixel of the target whatever it held.
    void LetGoClearUnder(ID3D11Texture2D* target);
    // Whether the target's texture already holds the pixels named `content`, with at most a whole
    // clear of its colour waiting over them: such a clear is let go, as a draw replacing all of it
    // with those pixels would undo it.
    bool HoldsUnderClear(ID3D11Texture2D* target, uint64_t content);
    // The bytes of the pixel constant buffer bound at `slot`; null when none is bound or its bytes
    // are not kept.
    const std::vector<uint8_t>* PixelConstantBytes(unsigned slot) const;
    // The shader that writes the texel alone, made once per shader it stands for; null when it
    // cannot be made.
    ID3D11PixelShader* TexelShader(ID3D11PixelShader* shader);
    // The texture's blue-first copy for a texel copy from it, made when the texture is seen
    // holding the same pixels at two such copies in a row; 0 when it is held blue first itself,
    // or not copied so, or until then.
    uint32_t BlueFirstTwin(ID3D11Texture2D* texture);
    // Makes the draw bound, through the texel shader and the texture's twin when it `copies`
    // texels (see TexelCopies.cpp), in the pieces the state holds when `split`.
    void MakeDraw(uint32_t program, bool copies, UINT count, UINT start, const D3D11_RECT& bound, bool clipped,
                  bool rasterised, bool split);
    // Whether a draw through the zero-sampled form, its program `program`, leaves every pixel of
    // its target as it is: its blend keeps the destination where the source's alpha is 0, and the
    // form writes one colour of alpha 0 everywhere (worked out once per shader, constants and
    // vertex values on one pixel of a scratch target: inside the first of `corners` when they are
    // given, else at the middle of `bound`).
    bool ZeroSampledLeavesTarget(uint32_t program, const D3D11_RECT& bound, UINT count, UINT start,
                                 const std::vector<ClipCorner>* corners = nullptr);
    ~ID3D11DeviceContext() override;
    void FreeGl() override;
    struct State;
    std::unique_ptr<State> state_;
    struct Recordings;
    std::unique_ptr<Recordings> recordings_;
    friend HRESULT D3D11CreateDevice(IDXGIAdapter*, D3D_DRIVER_TYPE, void*, UINT, const D3D_FEATURE_LEVEL*, UINT,
                                     UINT, ID3D11Device**, D3D_FEATURE_LEVEL*, ID3D11DeviceContext**);
    friend struct DeviceAccess;
};

class ID3D11ClassLinkage {};

// Whether CopySubresourceRegion copies from one format to the other. Beyond equal formats, formats
// the layer stores alike copy channel for channel, so that the swap chain's B8G8R8A8 buffer takes
// an R8G8B8A8 texture's pixels as a full-screen draw of it would write them.
bool DisplayDevice_CopiesBetween(DXGI_FORMAT to, DXGI_FORMAT from);

// Creates the device and its immediate context on the game window, which must exist.
HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driver, void* software, UINT flags,
                          const D3D_FEATURE_LEVEL* levels, UINT levelCount, UINT sdkVersion, ID3D11Device** device,
                          D3D_FEATURE_LEVEL* granted, ID3D11DeviceContext** context);

// The presentation side: the device's adapter, its factory, the outputs and the swap chain.
class IDXGIDevice : public DeviceObject {
public:
    HRESULT GetAdapter(IDXGIAdapter** out);

private:
    using DeviceObject::DeviceObject;
    friend class ID3D11Device;
};

class IDXGIAdapter : public DeviceObject {
public:
    HRESULT GetParent(IDXGIFactory** out);
    HRESULT GetDesc(DXGI_ADAPTER_DESC* desc);
    HRESULT EnumOutputs(UINT index, IDXGIOutput** out);

private:
    using DeviceObject::DeviceObject;
    friend class IDXGIDevice;
};

class IDXGIFactory : public DeviceObject {
public:
    HRESULT CreateSwapChain(ID3D11Device* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** out);
    HRESULT MakeWindowAssociation(void* window, UINT flags);

private:
    using DeviceObject::DeviceObject;
    friend class IDXGIAdapter;
};

class IDXGIOutput : public DeviceObject {
public:
    HRESULT GetDesc(DXGI_OUTPUT_DESC* desc);
    // Returns at the next tick of the refresh clock.
    HRESULT WaitForVBlank();

private:
    IDXGIOutput(std::shared_ptr<DeviceRecord> record, int display) : DeviceObject(std::move(record)), display_(display) {}
    int display_;
    friend class IDXGIAdapter;
    friend class IDXGISwapChain;
};

// One RGBA8 back buffer, a framebuffer texture that stays readable; Present blits it to the window.
class IDXGISwapChain : public DeviceObject {
public:
    HRESULT GetBuffer(UINT index, ID3D11Texture2D** out);
    HRESULT ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags);
    HRESULT SetFullscreenState(BOOL fullscreen, IDXGIOutput* output);
    HRESULT Present(UINT syncInterval, UINT flags);
    HRESULT GetContainingOutput(IDXGIOutput** out);
    HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* desc);

private:
    IDXGISwapChain(std::shared_ptr<DeviceRecord> record, ID3D11Device* device, const DXGI_SWAP_CHAIN_DESC& desc);
    ~IDXGISwapChain() override;
    void FreeGl() override;
    HRESULT MakeBackBuffer();
    HRESULT InjectedFailure(HRESULT code, HRESULT reason);
    DXGI_SWAP_CHAIN_DESC desc_;
    ID3D11Device* device_ = nullptr;  // held, as the swap chain makes its buffers on it
    ID3D11Texture2D* backBuffer_ = nullptr;
    uint32_t readFramebuffer_ = 0;
    int swapInterval_ = -1;  // the interval last given to the window's context; -1 before the first present
    // What the window was last given: the back buffer's content, the window's size and its count
    // of lost pixels then. None before the first present.
    struct Shown {
        uint64_t content = 0;
        int width = 0, height = 0;
        uint64_t lost = ~uint64_t(0);
        bool operator==(const Shown&) const = default;
    };
    Shown shown_;
    friend class IDXGIFactory;
    friend bool SwapChain_ReadBackBuffer(IDXGISwapChain*, std::vector<uint8_t>*, UINT*, UINT*);
    friend struct DeviceAccess;
};

// The clock that WaitForVBlank waits for; the default ticks at the display's refresh rate (60 Hz when
// the display does not tell) on the monotonic clock. Tests put in one that does not sleep.
class RefreshClock {
public:
    virtual ~RefreshClock() = default;
    virtual void WaitForVBlank(float hertz) = 0;
};
// Null restores the default clock. The clock must outlive its use.
void DisplayDevice_SetRefreshClock(RefreshClock* clock);

// How dynamic vertex buffers take their bytes: mapped GL buffers (a discard orphans the store, a
// no-overwrite map is unsynchronised), or a CPU copy whose bytes each draw sends as it reads them.
// Buffers keep the way they were made with.
enum class VertexUpload : uint8_t { MapBuffer, CpuShadow };
void DisplayDevice_SetVertexUpload(VertexUpload upload);

// Whether a draw whose pixel shader samples only textures known to be transparent black runs the
// shader with those samples made constant (on unless a test turns it off to compare pixels).
void DisplayDevice_SetZeroSampling(bool on);

// Whether the device leaves out work whose pixels it can tell without it: clears wait, draws that
// repeat what a target holds are kept and dropped, draws are narrowed to what they can change, a
// copy of what the target holds is not made. On unless a test turns it off, which makes every
// clear, draw and copy as it is asked, to compare the pixels of both ways.
void DisplayDevice_SetLeaveOut(bool on);

// Draws made since the device was created, and the last one's topology and vertex count.
struct DrawCounters {
    uint64_t draws;
    // Draws made on GL, at once or later: fewer than `draws` when draws whose target already held
    // their result were left out, more when a version of a texture had to be made again.
    uint64_t made;
    // Draws made as texel copies, on the rasteriser's fast path (see TexelCopies.cpp).
    uint64_t texelCopies;
    D3D11_PRIMITIVE_TOPOLOGY topology;
    UINT vertexCount;
};
DrawCounters DisplayDevice_GetDrawCounters();
// Presents that reached a swap chain since the process started.
uint64_t DisplayDevice_GetPresentCount();
// Whether every pixel of the texture is known to be transparent black: a clear, made or still
// waiting, that nothing has drawn over.
bool DisplayDevice_IsTransparentClear(ID3D11DeviceContext* context, ID3D11Texture2D* texture);
// What is known of a texture's pixels; false when nothing is.
bool DisplayDevice_KnownPixels(ID3D11DeviceContext* context, ID3D11Texture2D* texture, KnownPixels* known);
// Makes the clear and kept draws that still wait for the texture, as a read of it would. An owner
// that lets a target go calls it first: kept draws of two targets that sample each other hold
// both, and would keep them for ever once nothing draws into either again.
void DisplayDevice_MakeWaitingDraws(ID3D11DeviceContext* context, ID3D11Texture2D* texture);

// Test hooks. The next Present or ResizeBuffers fails with `code`; with DEVICE_REMOVED or
// DEVICE_RESET the device is lost, its removed reason `reason`, until a new one is made.
void DisplayDevice_InjectLoss(HRESULT code, HRESULT reason);
// Device creation fails with `code` while it is a failure; S_OK creates again.
void DisplayDevice_FailCreation(HRESULT code);
// Creation grants `level` when the caller asks for it; 0 grants the first level asked.
void DisplayDevice_GrantFeatureLevel(D3D_FEATURE_LEVEL level);
// Devices made from now on use a GL debug context and stop the process on any GL error.
void DisplayDevice_SetDebugChecks(bool on);

// The back buffer's pixels as RGBA rows from the top; false when there is none.
bool SwapChain_ReadBackBuffer(IDXGISwapChain* swapChain, std::vector<uint8_t>* rgba, UINT* width, UINT* height);
// Writes the back buffer to a PNG file as the window shows it, opaque; false on failure.
// RUNNER_DUMP_FRAME=<n>:<file.png> in the environment has the n-th Present (from 1) do this first.
bool SwapChain_WriteBackBufferPng(IDXGISwapChain* swapChain, const char* path);

// Releases a device object and nulls the pointer.
template <class T>
void SafeRelease(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

}  // namespace platform

#include "platform/displaydevice/ContentIds.h"
#include "platform/displaydevice/ContextState.h"
#include "platform/displaydevice/DeviceRecord.h"
#include "platform/displaydevice/PixelFormats.h"
#include "platform/displaydevice/PixelRects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// Pixel-stage constant buffer n sits at uniform binding 14 + n, after the vertex stage's 14.
constexpr UINT kPixelBindingBase = kConstantSlots;
constexpr UINT kAttributes = 16;

// Holds one reference to a bound object and swaps it for another.
template <class T>
void Hold(T*& slot, T* object) {
    if (slot == object) return;
    if (object) object->AddRef();
    if (slot) slot->Release();
    slot = object;
}

GLenum BlendFactor(D3D11_BLEND blend) {
    switch (blend) {
    case D3D11_BLEND_ZERO: return GL_ZERO;
    case D3D11_BLEND_ONE: return GL_ONE;
    case D3D11_BLEND_SRC_COLOR: return GL_SRC_COLOR;
    case D3D11_BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3D11_BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case D3D11_BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3D11_BLEND_DEST_ALPHA: return GL_DST_ALPHA;
    case D3D11_BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3D11_BLEND_DEST_COLOR: return GL_DST_COLOR;
    case D3D11_BLEND_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3D11_BLEND_SRC_ALPHA_SAT: return GL_SRC_ALPHA_SATURATE;
    case D3D11_BLEND_BLEND_FACTOR: return GL_CONSTANT_COLOR;
    case D3D11_BLEND_INV_BLEND_FACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ZERO;
    }
}

GLenum BlendOp(D3D11_BLEND_OP op) {
    switch (op) {
    case D3D11_BLEND_OP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3D11_BLEND_OP_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3D11_BLEND_OP_MIN: return GL_MIN;
    case D3D11_BLEND_OP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum Comparison(D3D11_COMPARISON_FUNC func) {
    static constexpr GLenum kFuncs[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func >= 1 && func <= 8 ? kFuncs[func - 1] : GL_ALWAYS;
}

// Saturating increments become GL's clamping ones, wrapping ones GL's wrapping ones.
GLenum StencilOp(D3D11_STENCIL_OP op) {
    switch (op) {
    case D3D11_STENCIL_OP_ZERO: return GL_ZERO;
    case D3D11_STENCIL_OP_REPLACE: return GL_REPLACE;
    case D3D11_STENCIL_OP_INCR_SAT: return GL_INCR;
    case D3D11_STENCIL_OP_DECR_SAT: return GL_DECR;
    case D3D11_STENCIL_OP_INVERT: return GL_INVERT;
    case D3D11_STENCIL_OP_INCR: return GL_INCR_WRAP;
    case D3D11_STENCIL_OP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// The GL mode of a topology; false for one GL cannot draw. (GL_POINTS is 0, the value of GL_NONE,
// so no mode value can stand for "none".)
bool Topology(D3D11_PRIMITIVE_TOPOLOGY topology, GLenum* mode) {
    switch (topology) {
    case D3D11_PRIMITIVE_TOPOLOGY_POINTLIST: *mode = GL_POINTS; return true;
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST: *mode = GL_LINES; return true;
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP: *mode = GL_LINE_STRIP; return true;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST: *mode = GL_TRIANGLES; return true;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: *mode = GL_TRIANGLE_STRIP; return true;
    default: return false;
    }
}

GLuint TextureName(ID3D11Texture2D* texture) { return DeviceAccess::TextureName(texture); }

// The whole pixels a viewport touches, within the largest target GL draws into.
D3D11_RECT ViewportPixels(const D3D11_VIEWPORT& v) {
    const auto edge = [](float at) { return int32_t(std::clamp(at, -16384.0f, 16384.0f)); };
    if (!(v.Width > 0) || !(v.Height > 0)) return {};
    return {edge(std::floor(v.TopLeftX)), edge(std::floor(v.TopLeftY)), edge(std::ceil(v.TopLeftX + v.Width)),
            edge(std::ceil(v.TopLeftY + v.Height))};
}

// Attaches a texture level as the colour (or depth-stencil) of the framebuffer bound at `target`.
void Attach(GLenum target, GLenum attachment, ID3D11Texture2D* texture, UINT mip) {
    if (!texture) {
        glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, 0, 0);
        return;
    }
    glFramebufferTexture2D(target, attachment, DeviceAccess::TextureTarget(texture), TextureName(texture),
                           DeviceAccess::TextureTarget(texture) == GL_TEXTURE_2D ? GLint(mip) : 0);
}

}  // namespace

ID3D11DeviceContext::ID3D11DeviceContext(std::shared_ptr<DeviceRecord> record)
    : DeviceObject(std::move(record)), state_(std::make_unique<State>()), recordings_(std::make_unique<Recordings>()) {
    glGenFramebuffers(1, &state_->framebuffer);
    state_->MarkAllDirty();
}

void ID3D11DeviceContext::FreeGl() {
    if (state_->framebuffer) glDeleteFramebuffers(1, &state_->framebuffer);
}

ID3D11DeviceContext::~ID3D11DeviceContext() {
    if (record_->immediate == this) record_->immediate = nullptr;
    recordings_.reset();
    SafeRelease(state_->probeView);
    SafeRelease(state_->probe);
    state_->ForEachHeld([](auto*& object) { SafeRelease(object); });
}

void ID3D11DeviceContext::OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                                             ID3D11DepthStencilView* depth) {
    State& s = *state_;
    for (UINT i = 0; i < kTargets; ++i) Hold(s.targets[i], i < count && views ? views[i] : nullptr);
    Hold(s.depth, depth);
    s.targetsDirty = true;
}

void ID3D11DeviceContext::OMSetBlendState(ID3D11BlendState* state, const float factor[4], UINT) {
    State& s = *state_;
    Hold(s.blend, state);
    s.blendFactor = factor ? std::array<float, 4>{factor[0], factor[1], factor[2], factor[3]} : std::array<float, 4>{1, 1, 1, 1};
    s.blendDirty = true;
}

void ID3D11DeviceContext::OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) {
    Hold(state_->depthStencil, state);
    state_->stencilRef = stencilRef;
    state_->depthDirty = true;
}

void ID3D11DeviceContext::RSSetState(ID3D11RasterizerState* state) {
    Hold(state_->rasterizer, state);
    state_->rasterDirty = true;
    state_->viewportDirty = true;  // the scissor follows the rasterizer's scissor enable
}

void ID3D11DeviceContext::RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) {
    if (count == 0 || !viewports) return;
    state_->viewport = viewports[0];
    state_->viewportDirty = true;
}

void ID3D11DeviceContext::RSSetScissorRects(UINT count, const D3D11_RECT* rects) {
    if (count == 0 || !rects) return;
    state_->scissor = rects[0];
    state_->viewportDirty = true;
}

void ID3D11DeviceContext::PSSetShaderResources(UINT slot, UINT count, ID3D11ShaderResourceView* const* views) {
    for (UINT i = 0; i < count && slot + i < kTextureSlots; ++i) Hold(state_->textures[slot + i], views ? views[i] : nullptr);
    state_->texturesDirty = true;
}

void ID3D11DeviceContext::PSSetSamplers(UINT slot, UINT count, ID3D11SamplerState* const* samplers) {
    for (UINT i = 0; i < count && slot + i < kTextureSlots; ++i)
        Hold(state_->samplers[slot + i], samplers ? samplers[i] : nullptr);
    state_->texturesDirty = true;
}

void ID3D11DeviceContext::VSSetShader(ID3D11VertexShader* shader, void* const*, UINT) {
    Hold(state_->vertexShader, shader);
}

void ID3D11DeviceContext::PSSetShader(ID3D11PixelShader* shader, void* const*, UINT) { Hold(state_->pixelShader, shader); }

void ID3D11DeviceContext::VSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) {
    for (UINT i = 0; i < count && slot + i < kConstantSlots; ++i)
        Hold(state_->vertexConstants[slot + i], buffers ? buffers[i] : nullptr);
    state_->constantsDirty = true;
}

void ID3D11DeviceContext::PSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) {
    for (UINT i = 0; i < count && slot + i < kConstantSlots; ++i)
        Hold(state_->pixelConstants[slot + i], buffers ? buffers[i] : nullptr);
    state_->constantsDirty = true;
}

void ID3D11DeviceContext::IASetInputLayout(ID3D11InputLayout* layout) {
    if (state_->layout == layout) return;
    Hold(state_->layout, layout);
    state_->attributesDirty = true;
}

void ID3D11DeviceContext::IASetVertexBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                                             const UINT* offsets) {
    if (slot != 0 || count == 0) return;
    Hold(state_->vertexBuffer, buffers ? buffers[0] : nullptr);
    state_->stride = strides ? strides[0] : 0;
    state_->offset = offsets ? offsets[0] : 0;
}

void ID3D11DeviceContext::IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) { state_->topology = topology; }

namespace {

// Links (once) the program of a vertex and pixel shader pair: attributes at the vertex inputs'
// locations, vertex constant buffer n at binding n, pixel one at 14 + n, texture n on unit n.
// Linking makes the program current, which `current` (the program GL uses) then says.
GLuint Program(DeviceRecord& record, GLuint vsName, uint64_t vsId, const std::vector<ShaderInput>& inputs,
               GLuint psName, uint64_t psId, GLuint& current) {
    const auto key = std::make_pair(vsId, psId);
    if (auto found = record.programs.find(key); found != record.programs.end()) return found->second;
    GLuint program = glCreateProgram();
    glAttachShader(program, vsName);
    glAttachShader(program, psName);
    for (const ShaderInput& input : inputs) glBindAttribLocation(program, input.location, input.name.c_str());
    GLint ok = 0;
    glLinkProgram(program);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        record.programs[key] = 0;
        return 0;
    }
    GLint blocks = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLint b = 0; b < blocks; ++b) {
        char name[64] = {};
        glGetActiveUniformBlockName(program, GLuint(b), sizeof name, nullptr, name);
        unsigned reg = 0;
        if (std::sscanf(name, "VSConstants%u", &reg) == 1 && reg < kConstantSlots)
            glUniformBlockBinding(program, GLuint(b), reg);
        else if (std::sscanf(name, "PSConstants%u", &reg) == 1 && reg < kConstantSlots)
            glUniformBlockBinding(program, GLuint(b), kPixelBindingBase + reg);
    }
    glUseProgram(program);
    current = program;
    GLint uniforms = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint u = 0; u < uniforms; ++u) {
        char name[64] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(u), sizeof name, nullptr, &size, &type, name);
        unsigned reg = 0;
        if (type == GL_SAMPLER_2D && std::sscanf(name, "PSTexture%u", &reg) == 1 && reg < kTextureSlots)
            glUniform1i(glGetUniformLocation(program, name), GLint(reg));
    }
    record.programs[key] = program;
    return program;
}

}  // namespace

void ID3D11DeviceContext::LimitNextDraw(const D3D11_RECT& area) {
    state_->limited = true;
    state_->limit = area;
}

bool ID3D11DeviceContext::ZeroSourceReach(D3D11_RECT* area) const {
    const State& s = *state_;
    const D3D11_RENDER_TARGET_BLEND_DESC& b = (s.blend ? s.blend->desc_ : kDefaultBlend).RenderTarget[0];
    if (!b.BlendEnable || b.SrcBlend != D3D11_BLEND_ZERO || b.SrcBlendAlpha != D3D11_BLEND_ZERO ||
        b.BlendOp != D3D11_BLEND_OP_ADD || b.BlendOpAlpha != D3D11_BLEND_OP_ADD)
        return false;
    const D3D11_DEPTH_STENCIL_DESC& d = s.depthStencil ? s.depthStencil->desc_ : kDefaultDepthStencil;
    const bool writesDepth = d.DepthEnable && d.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL;
    const bool writesStencil = d.StencilEnable && d.StencilWriteMask != 0;
    if (s.depth && (writesDepth || writesStencil)) return false;
    const ID3D11RenderTargetView* view = s.targets[0];
    if (!view || view->mip_ != 0 || std::any_of(s.targets.begin() + 1, s.targets.end(), [](auto* t) { return t; }))
        return false;
    if (!PixelFormat_IsColour8(view->texture_->desc_.Format)) return false;
    const auto known = record_->knownPixels.find(view->texture_);
    if (known == record_->knownPixels.end()) return false;
    const KnownPixels& pixels = known->second;
    if (pixels.rgba[0] != 0 || pixels.rgba[1] != 0 || pixels.rgba[2] != 0 || pixels.rgba[3] != 0) return false;
    *area = pixels.changed;
    return true;
}

void ID3D11DeviceContext::Draw(UINT count, UINT start) {
    State& s = *state_;
    const bool limited = std::exchange(s.limited, false);
    if (!Usable() || record_->lost) return;
    DrawCounters& counters = DeviceRecord_Counters();
    GLenum mode = GL_POINTS;
    if (!s.vertexShader || !s.pixelShader || !Topology(s.topology, &mode) || count == 0) return;
    if (!s.targets[0] && !s.depth) return;
    if (!s.layout || !s.vertexBuffer || s.stride == 0) return;
    GLuint program = LinkedProgram();
    if (!program) return;
    // A shader whose every texture is transparent black runs its form that samples none; the
    // shader bound is put back after the draw (its reference meanwhile held here).
    ID3D11PixelShader* const asked = s.pixelShader;
    if (ID3D11PixelShader* zero = ZeroSampledShader(program)) {
        s.pixelShader = zero;
        if (const GLuint linked = LinkedProgram()) {
            zero->AddRef();
            program = linked;
        } else {
            s.pixelShader = asked;
        }
    }

    // The pixels the draw may change: its viewport's, within its scissor and its limit.
    const D3D11_RASTERIZER_DESC& r = s.rasterizer ? s.rasterizer->desc_ : kDefaultRasterizer;
    D3D11_RECT bound = ViewportPixels(s.viewport);
    if (r.ScissorEnable) bound = Intersect(bound, s.scissor);
    D3D11_RECT reach;
    const bool narrowed = ZeroSourceReach(&reach);
    if (limited) bound = Intersect(bound, s.limit);
    if (narrowed) bound = Intersect(bound, reach);
    // A draw that samples textures holding something in one corner changes pixels only where its
    // samples can reach that corner.
    D3D11_RECT sampled;
    std::vector<D3D11_RECT>& pieces = s.pieces;
    const bool reached =
        s.pixelShader == asked && !Empty(bound) && ZeroOutsideReach(program, bound, count, start, &sampled, &pieces);
    // Content in parts far apart is drawn part by part, each rasterising only its own pixels.
    const bool split = reached && pieces.size() > 1;
    if (reached) bound = Intersect(bound, sampled);
    // A limit that leaves no pixel makes a draw that rasterises nothing, as one wholly clipped.
    const bool clipped = limited || narrowed || reached;
    const bool rasterised = !clipped || !Empty(bound);
    ++counters.draws;
    counters.topology = s.topology;
    counters.vertexCount = count;
    // A zero-sampled form that writes alpha 0 everywhere under a blend that keeps the target
    // changes no pixel: nothing is made.
    if (s.pixelShader != asked && rasterised && ZeroSampledLeavesTarget(program, bound, count, start)) {
        s.pixelShader->Release();
        s.pixelShader = asked;
        return;
    }
    // A draw that replaces all of its target with a texture's pixels, texel for texel, leaves the
    // target holding what that texture holds, and is named so: a surface copied to another and
    // back again (a pass that moved nothing) is then seen to hold what it held, and the copy back
    // is left out with the clear before it.
    bool whole = false, covers = false;
    const bool copies = s.pixelShader == asked && rasterised && CopiesTexels(count, start, &whole, &covers);
    ID3D11Texture2D* const replacing = whole && !split ? ReplacingSource(bound) : nullptr;
    if (replacing && HoldsUnderClear(s.targets[0]->texture_, replacing->content_)) return;
    if (!Record(bound, clipped, rasterised, count, start)) {
        // A draw that writes every pixel of its target whatever was there (a picture stretched
        // over the window) leaves nothing of a clear under it to make.
        if (covers && !split && ReplacesAll(bound)) LetGoClearUnder(s.targets[0]->texture_);
        if (!record_->pendingClears.empty()) MakeDrawClears();
        for (ID3D11RenderTargetView* view : s.targets)
            if (view) BeforeWrite(view->texture_);
        if (s.depth) BeforeWrite(s.depth->texture_);
        FollowContent(bound, rasterised, count, start);
        MakeDraw(program, copies, count, start, bound, clipped, rasterised, split);
    }
    // Kept or made, the draw's name is its source's.
    if (replacing) s.targets[0]->texture_->content_ = replacing->content_;
    if (split) {
        for (const D3D11_RECT& piece : pieces) GrowKnownPixels(piece);
    } else {
        GrowKnownPixels(bound);
    }
    if (s.pixelShader != asked) {
        s.pixelShader->Release();
        s.pixelShader = asked;
    }
}

void ID3D11DeviceContext::MakeDraw(GLuint program, bool copies, UINT count, UINT start, const D3D11_RECT& bound,
                                   bool clipped, bool rasterised, bool split) {
    State& s = *state_;
    // A draw that only copies texels is made through the shader that writes the texel alone, off
    // the depth attachment that would keep it off the fast path, and from a page held red first
    // through the page's blue-first twin. Into a target with no depth attachment too: the texel
    // times a white colour is the same value, but only the texel alone takes the fast path.
    ID3D11PixelShader* const asked = s.pixelShader;
    ID3D11PixelShader* texel = copies ? TexelShader(asked) : nullptr;
    if (texel) {
        s.pixelShader = texel;
        if (const GLuint linked = LinkedProgram()) {
            program = linked;
            s.copiesTexels = true;
            ++DeviceRecord_Counters().texelCopies;
        } else {
            s.pixelShader = asked;
            texel = nullptr;
        }
    }
    s.twin = copies ? BlueFirstTwin(s.textures[0]->texture_) : 0;
    s.texturesDirty |= s.twin != 0;
    if (split) {
        for (const D3D11_RECT& piece : s.pieces) DrawNow(program, count, start, piece, true, true);
    } else {
        DrawNow(program, count, start, bound, clipped, rasterised);
    }
    s.texturesDirty |= s.twin != 0;
    s.twin = 0;
    s.copiesTexels = false;
    s.pixelShader = asked;
}

GLuint ID3D11DeviceContext::LinkedProgram() {
    State& s = *state_;
    return Program(*record_, s.vertexShader->name_, s.vertexShader->id_, s.vertexShader->inputs_, s.pixelShader->name_,
                   s.pixelShader->id_, s.program);
}

void ID3D11DeviceContext::BindTargets() {
    State& s = *state_;
    const bool depth = s.depth && !s.copiesTexels;
    if (!s.targetsDirty && depth == s.depthAttached) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.framebuffer);
    GLenum buffers[kTargets];
    GLsizei used = 0;  // up to the last target bound, so the rasteriser keeps no empty ones
    for (UINT i = 0; i < kTargets; ++i) {
        ID3D11RenderTargetView* view = s.targets[i];
        Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, view ? view->texture_ : nullptr, view ? view->mip_ : 0);
        buffers[i] = view ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (view) used = GLsizei(i + 1);
    }
    Attach(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, depth ? s.depth->texture_ : nullptr, 0);
    s.depthAttached = depth;
    if (used) glDrawBuffers(used, buffers);
    else glDrawBuffer(GL_NONE);
    s.targetsDirty = false;
}

void ID3D11DeviceContext::DrawNow(GLuint program, UINT count, UINT start, const D3D11_RECT& bound, bool clipped,
                                  bool rasterised) {
    State& s = *state_;
    GLenum mode = GL_POINTS;
    Topology(s.topology, &mode);
    const D3D11_RASTERIZER_DESC& r = s.rasterizer ? s.rasterizer->desc_ : kDefaultRasterizer;
    BindTargets();
    if (s.blendDirty) {
        const D3D11_RENDER_TARGET_BLEND_DESC& b = (s.blend ? s.blend->desc_ : kDefaultBlend).RenderTarget[0];
        if (b.BlendEnable) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        glBlendFuncSeparate(BlendFactor(b.SrcBlend), BlendFactor(b.DestBlend), BlendFactor(b.SrcBlendAlpha),
                            BlendFactor(b.DestBlendAlpha));
        glBlendEquationSeparate(BlendOp(b.BlendOp), BlendOp(b.BlendOpAlpha));
        glColorMask(b.RenderTargetWriteMask & 1, (b.RenderTargetWriteMask >> 1) & 1, (b.RenderTargetWriteMask >> 2) & 1,
                    (b.RenderTargetWriteMask >> 3) & 1);
        glBlendColor(s.blendFactor[0], s.blendFactor[1], s.blendFactor[2], s.blendFactor[3]);
        s.blendDirty = false;
    }
    if (s.depthDirty) {
        const D3D11_DEPTH_STENCIL_DESC& d = s.depthStencil ? s.depthStencil->desc_ : kDefaultDepthStencil;
        if (d.DepthEnable) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
        glDepthMask(d.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL ? GL_TRUE : GL_FALSE);
        glDepthFunc(Comparison(d.DepthFunc));
        if (d.StencilEnable) glEnable(GL_STENCIL_TEST);
        else glDisable(GL_STENCIL_TEST);
        glStencilMask(d.StencilWriteMask);
        const std::pair<GLenum, const D3D11_DEPTH_STENCILOP_DESC*> faces[] = {{GL_FRONT, &d.FrontFace},
                                                                              {GL_BACK, &d.BackFace}};
        for (const auto& [face, op] : faces) {
            glStencilFuncSeparate(face, Comparison(op->StencilFunc), GLint(s.stencilRef), d.StencilReadMask);
            glStencilOpSeparate(face, StencilOp(op->StencilFailOp), StencilOp(op->StencilDepthFailOp),
                                StencilOp(op->StencilPassOp));
        }
        s.depthDirty = false;
    }
    if (s.rasterDirty) {
        glPolygonMode(GL_FRONT_AND_BACK, r.FillMode == D3D11_FILL_WIREFRAME ? GL_LINE : GL_FILL);
        if (r.CullMode == D3D11_CULL_FRONT || r.CullMode == D3D11_CULL_BACK) {
            glEnable(GL_CULL_FACE);
            glCullFace(r.CullMode == D3D11_CULL_FRONT ? GL_FRONT : GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
        // With clip control the winding is seen as the device sees it; the epilogue mirrors it.
        const bool clockwiseFront = !r.FrontCounterClockwise;
        glFrontFace(clockwiseFront == record_->clipControl ? GL_CW : GL_CCW);
        if (r.DepthClipEnable) glDisable(GL_DEPTH_CLAMP);
        else glEnable(GL_DEPTH_CLAMP);
        s.rasterDirty = false;
    }
    if (s.viewportDirty) {
        const D3D11_VIEWPORT& v = s.viewport;
        glViewport(GLint(v.TopLeftX), GLint(v.TopLeftY), GLsizei(v.Width), GLsizei(v.Height));
        glDepthRangef(v.MinDepth, v.MaxDepth);
        // The scissor test stays on: without the rasterizer's scissor it spans every target.
        if (r.ScissorEnable)
            glScissor(s.scissor.left, s.scissor.top, std::max(s.scissor.right - s.scissor.left, 0),
                      std::max(s.scissor.bottom - s.scissor.top, 0));
        else
            glScissor(0, 0, 16384, 16384);
        s.viewportDirty = false;
    }
    if (clipped) {
        if (rasterised) glScissor(bound.left, bound.top, bound.right - bound.left, bound.bottom - bound.top);
        s.viewportDirty = true;  // the next draw sets its own scissor again
    }
    if (program != s.program) {
        glUseProgram(program);
        s.program = program;
    }
    if (s.constantsDirty) {
        for (UINT i = 0; i < kConstantSlots; ++i) {
            ID3D11Buffer* vb = s.vertexConstants[i];
            ID3D11Buffer* pb = s.pixelConstants[i];
            glBindBufferBase(GL_UNIFORM_BUFFER, i, vb ? vb->name_ : 0);
            glBindBufferBase(GL_UNIFORM_BUFFER, kPixelBindingBase + i, pb ? pb->name_ : 0);
        }
        s.constantsDirty = false;
    }
    if (s.texturesDirty) {
        for (UINT i = 0; i < kTextureSlots; ++i) {
            ID3D11ShaderResourceView* view = s.textures[i];
            // Multisampled textures are only read through a resolve.
            const bool plain = view && DeviceAccess::TextureTarget(view->texture_) == GL_TEXTURE_2D;
            const GLuint texture = i == 0 && s.twin ? s.twin : plain ? TextureName(view->texture_) : 0;
            const GLuint sampler = s.samplers[i] ? s.samplers[i]->name_ : 0;
            if (texture != s.unitTextures[i]) {
                glActiveTexture(GL_TEXTURE0 + i);
                glBindTexture(GL_TEXTURE_2D, texture);
                s.unitTextures[i] = texture;
            }
            if (sampler != s.unitSamplers[i]) {
                glBindSampler(i, sampler);
                s.unitSamplers[i] = sampler;
            }
        }
        s.texturesDirty = false;
    }

    ID3D11Buffer* buffer = s.vertexBuffer;
    // Offsets that are whole vertices become the first vertex, so the attribute set-up is reused
    // while a ring buffer is filled.
    const UINT base = s.offset % s.stride;
    const UINT first = start + s.offset / s.stride;
    if (s.attributesDirty || s.attributeLayout != s.layout || s.attributeBuffer != buffer->name_ ||
        s.attributeStride != s.stride || s.attributeBase != base) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer->name_);
        uint32_t used = 0;
        for (const auto& attribute : s.layout->attributes_) {
            AttributeFormat f;
            if (!AttributeFormat_Find(attribute.format, &f) || attribute.location >= kAttributes) continue;
            const auto* at = reinterpret_cast<const void*>(uintptr_t(base + attribute.offset));
            if (f.integer) glVertexAttribIPointer(attribute.location, f.components, f.type, GLsizei(s.stride), at);
            else glVertexAttribPointer(attribute.location, f.components, f.type, f.normalised, GLsizei(s.stride), at);
            used |= 1u << attribute.location;
        }
        for (UINT i = 0; i < kAttributes; ++i) {
            if (used & (1u << i)) glEnableVertexAttribArray(i);
            else glDisableVertexAttribArray(i);
        }
        s.attributeLayout = s.layout;
        s.attributeBuffer = buffer->name_;
        s.attributeStride = s.stride;
        s.attributeBase = base;
        s.attributesDirty = false;
    }
    if (!buffer->shadow_.empty() && buffer->desc_.Usage == D3D11_USAGE_DYNAMIC) {
        // A CPU-copied buffer sends the bytes this draw reads: a no-overwrite map leaves what
        // was drawn before as it was, so nothing else can be stale.
        const size_t from = s.VertexByte(start);
        const size_t bytes = std::min(size_t(count) * s.stride, buffer->shadow_.size() - std::min(from, buffer->shadow_.size()));
        glBindBuffer(GL_ARRAY_BUFFER, buffer->name_);
        // An unsynchronised map of just these bytes: a plain sub-data write into a buffer that
        // drawing still reads makes GL copy the whole store.
        void* at = bytes ? glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(from), GLsizeiptr(bytes),
                                            GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT)
                         : nullptr;
        if (at) {
            std::memcpy(at, buffer->shadow_.data() + from, bytes);
            glUnmapBuffer(GL_ARRAY_BUFFER);
        }
    }
    if (rasterised) glDrawArrays(mode, GLint(first), GLsizei(count));
    ++DeviceRecord_Counters().made;
}

void ID3D11DeviceContext::GrowKnownPixels(const D3D11_RECT& bound) {
    for (ID3D11RenderTargetView* view : state_->targets) {
        if (!view) continue;
        const auto known = record_->knownPixels.find(view->texture_);
        if (known == record_->knownPixels.end()) continue;
        KnownPixels& pixels = known->second;
        if (view->mip_ != 0) {
            record_->knownPixels.erase(known);
            continue;
        }
        const D3D11_RECT whole = {0, 0, int32_t(pixels.width), int32_t(pixels.height)};
        pixels.Grow(Intersect(bound, whole));
    }
}

HRESULT ID3D11DeviceContext::Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP kind, UINT,
                                 D3D11_MAPPED_SUBRESOURCE* mapped) {
    if (!mapped || subresource != 0) return E_INVALIDARG;
    *mapped = {};
    if (!Usable()) return DXGI_ERROR_DEVICE_REMOVED;
    if (record_->lost) return DXGI_ERROR_DEVICE_REMOVED;
    if (auto* texture = dynamic_cast<ID3D11Texture2D*>(resource)) {
        if (texture->staging_.empty() || texture->mapped_) return E_INVALIDARG;
        const PixelFormat* f = PixelFormat_Find(texture->desc_.Format);
        texture->mapped_ = true;
        texture->content_ = Content_Fresh();
        mapped->pData = texture->staging_.data();
        mapped->RowPitch = texture->desc_.Width * f->bytes;
        mapped->DepthPitch = mapped->RowPitch * texture->desc_.Height;
        return S_OK;
    }
    auto* buffer = dynamic_cast<ID3D11Buffer*>(resource);
    if (!buffer || buffer->mapped_ || buffer->desc_.Usage != D3D11_USAGE_DYNAMIC) return E_INVALIDARG;
    if (kind != D3D11_MAP_WRITE_DISCARD && kind != D3D11_MAP_WRITE_NO_OVERWRITE) return E_INVALIDARG;
    buffer->mapped_ = true;
    mapped->RowPitch = mapped->DepthPitch = buffer->desc_.ByteWidth;
    if (!buffer->shadow_.empty()) {
        // The CPU copy goes to GL range by range as draws read it; a discard orphans the store.
        if (kind == D3D11_MAP_WRITE_DISCARD) {
            glBindBuffer(buffer->target_, buffer->name_);
            glBufferData(buffer->target_, GLsizeiptr(buffer->desc_.ByteWidth), nullptr, GL_DYNAMIC_DRAW);
        }
        mapped->pData = buffer->shadow_.data();
        return S_OK;
    }
    buffer->content_ = Content_Fresh();
    glBindBuffer(buffer->target_, buffer->name_);
    GLbitfield access = GL_MAP_WRITE_BIT;
    // A discard orphans the store, so drawing still reading the old one is not waited for; a
    // no-overwrite map promises not to touch what was drawn from, so GL need not wait either.
    access |= kind == D3D11_MAP_WRITE_DISCARD ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_UNSYNCHRONIZED_BIT;
    if (kind == D3D11_MAP_WRITE_DISCARD)
        glBufferData(buffer->target_, GLsizeiptr(buffer->desc_.ByteWidth), nullptr, GL_DYNAMIC_DRAW);
    mapped->pData = glMapBufferRange(buffer->target_, 0, GLsizeiptr(buffer->desc_.ByteWidth), access);
    if (!mapped->pData) {
        buffer->mapped_ = false;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void ID3D11DeviceContext::Unmap(ID3D11Resource* resource, UINT) {
    if (auto* texture = dynamic_cast<ID3D11Texture2D*>(resource)) {
        texture->mapped_ = false;
        return;
    }
    auto* buffer = dynamic_cast<ID3D11Buffer*>(resource);
    if (!buffer || !buffer->mapped_) return;
    buffer->mapped_ = false;
    if (!Usable() || !buffer->shadow_.empty()) return;
    glBindBuffer(buffer->target_, buffer->name_);
    glUnmapBuffer(buffer->target_);
}

void ID3D11DeviceContext::UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box,
                                            const void* data, UINT rowPitch, UINT) {
    if (!data || !Usable() || record_->lost) return;
    if (auto* buffer = dynamic_cast<ID3D11Buffer*>(resource)) {
        const UINT size = buffer->desc_.ByteWidth;
        const UINT from = box ? std::min(box->left, size) : 0;
        const UINT to = box ? std::min(box->right, size) : size;
        if (to <= from) return;
        if (!buffer->shadow_.empty()) std::memcpy(buffer->shadow_.data() + from, data, to - from);
        else buffer->content_ = Content_Fresh();
        glBindBuffer(buffer->target_, buffer->name_);
        // A whole new store lets a draw still reading the old one go on; writing into it would
        // wait for that draw.
        if (from == 0 && to == size)
            glBufferData(buffer->target_, GLsizeiptr(size), data, GL_STATIC_DRAW);
        else
            glBufferSubData(buffer->target_, GLintptr(from), GLsizeiptr(to - from), data);
        return;
    }
    auto* texture = dynamic_cast<ID3D11Texture2D*>(resource);
    if (!texture || !texture->name_ || texture->target_ != GL_TEXTURE_2D) return;
    const D3D11_TEXTURE2D_DESC& d = texture->desc_;
    if (subresource >= d.MipLevels) return;
    const UINT w = LevelSide(d.Width, subresource), h = LevelSide(d.Height, subresource);
    const UINT left = box ? box->left : 0, top = box ? box->top : 0;
    const UINT right = box ? std::min(box->right, w) : w, bottom = box ? std::min(box->bottom, h) : h;
    if (right <= left || bottom <= top) return;
    MakePendingClear(texture);
    BeforeWrite(texture);
    record_->knownPixels.erase(texture);
    texture->content_ = Content_Fresh();
    const PixelFormat* f = PixelFormat_Find(d.Format);
    glActiveTexture(kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, texture->name_);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowPitch / f->bytes));
    glTexSubImage2D(GL_TEXTURE_2D, GLint(subresource), GLint(left), GLint(top), GLsizei(right - left),
                    GLsizei(bottom - top), f->layout, f->type, data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

namespace {

// Clears and copies work on scratch framebuffers with every mask open and no scissor; the
// context's own GL state is set again before its next draw.
struct ScratchPass {
    explicit ScratchPass(DeviceRecord& record) : record_(record) { glDisable(GL_SCISSOR_TEST); }
    ~ScratchPass() {
        glEnable(GL_SCISSOR_TEST);
        // Attachments left on the scratch framebuffers would tie their textures to them.
        for (GLuint framebuffer : record_.scratchFramebuffers) {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    DeviceRecord& record_;
};

}  // namespace

bool ID3D11DeviceContext::ClearsOnDrawTargets(const ID3D11Texture2D* texture, UINT mip) const {
    const State& s = *state_;
    const ID3D11RenderTargetView* first = s.targets[0];
    if (!first || first->texture_ != texture || first->mip_ != mip) return false;
    const auto sized = [texture, mip](const ID3D11Texture2D* other, UINT level) {
        return LevelSide(other->desc_.Width, level) == LevelSide(texture->desc_.Width, mip) &&
               LevelSide(other->desc_.Height, level) == LevelSide(texture->desc_.Height, mip);
    };
    for (const ID3D11RenderTargetView* view : s.targets)
        if (view && !sized(view->texture_, view->mip_)) return false;
    return !s.depth || sized(s.depth->texture_, 0);
}

void ID3D11DeviceContext::ClearColourNow(ID3D11Texture2D* texture, UINT mip, const float colour[4],
                                          const D3D11_RECT* area) {
    BeforeWrite(texture);
    // A whole clear of the first target the draws are aimed at is made on their own framebuffer.
    // The software rasteriser finishes its batch of work, and waits for it, whenever the
    // framebuffer changes: on a framebuffer of its own the clear would be a batch alone, on the
    // draws' it starts their batch. Only where every attachment is the texture's size: the
    // framebuffer's pixels are those all its attachments have.
    if (!area && ClearsOnDrawTargets(texture, mip)) {
        BindTargets();
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearBufferfv(GL_COLOR, 0, colour);
        glEnable(GL_SCISSOR_TEST);
        state_->blendDirty = true;
        return;
    }
    ScratchPass pass(*record_);
    if (area) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(area->left, area->top, area->right - area->left, area->bottom - area->top);
        state_->viewportDirty = true;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, record_->scratchFramebuffers[0]);
    Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, mip);
    Attach(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, nullptr, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearBufferfv(GL_COLOR, 0, colour);
    state_->targetsDirty = state_->blendDirty = true;
}

void ID3D11DeviceContext::ClearDepthStencilNow(ID3D11Texture2D* texture, UINT flags, float depth, uint8_t stencil) {
    BeforeWrite(texture);
    ScratchPass pass(*record_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, record_->scratchFramebuffers[0]);
    Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, nullptr, 0);
    Attach(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, texture, 0);
    glDrawBuffer(GL_NONE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    if ((flags & D3D11_CLEAR_DEPTH) && (flags & D3D11_CLEAR_STENCIL)) {
        glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, GLint(stencil));
    } else if (flags & D3D11_CLEAR_DEPTH) {
        glClearBufferfv(GL_DEPTH, 0, &depth);
    } else if (flags & D3D11_CLEAR_STENCIL) {
        const GLint value = stencil;
        glClearBufferiv(GL_STENCIL, 0, &value);
    }
    state_->targetsDirty = state_->depthDirty = true;
}

namespace {

// Whether a clear of part of a texture is made as one of that part. Outside its part the texture
// holds the clear's colour already, so a whole clear leaves the same pixels; a software rasteriser
// clears a whole texture tile by tile at memory speed but shades a clear of part as a drawn quad,
// several times slower per pixel (measured at about six), so past an eighth of it the whole is
// the cheaper.
bool ClearsPart(const D3D11_RECT& area, const D3D11_TEXTURE2D_DESC& desc) {
    const D3D11_RECT part = Intersect(area, {0, 0, int32_t(desc.Width), int32_t(desc.Height)});
    if (Empty(part)) return true;
    const uint64_t pixels = uint64_t(part.right - part.left) * uint64_t(part.bottom - part.top);
    return pixels * 8 < uint64_t(desc.Width) * desc.Height;
}

// Whether a clear of the texture may wait: only one of a whole texture does, and only while work
// whose pixels are known may be left out.
bool ClearMayWait(ID3D11Texture2D* texture, UINT mip) { return Deferrable(texture, mip) && DeviceRecord_LeavesOut(); }

}  // namespace

void ID3D11DeviceContext::MakePendingClear(ID3D11Texture2D* texture) {
    if (texture == record_->presentCopy.to) MakePresentCopy();
    Resolve(texture);
    const auto found = record_->pendingClears.find(texture);
    if (found == record_->pendingClears.end()) return;
    const PendingClear clear = found->second;
    record_->pendingClears.erase(found);
    const bool part = clear.part && ClearsPart(clear.area, texture->desc_);
    if (clear.colour) ClearColourNow(texture, 0, clear.rgba, part ? &clear.area : nullptr);
    if (clear.depthStencil) ClearDepthStencilNow(texture, clear.depthStencil, clear.depth, clear.stencil);
}

void ID3D11DeviceContext::MakeDrawClears() {
    State& s = *state_;
    for (ID3D11RenderTargetView* view : s.targets)
        if (view) MakePendingClear(view->texture_);
    // Depth and stencil untested are also unwritten: their clear can wait on.
    const D3D11_DEPTH_STENCIL_DESC& d = s.depthStencil ? s.depthStencil->desc_ : kDefaultDepthStencil;
    if (s.depth && (d.DepthEnable || d.StencilEnable)) MakePendingClear(s.depth->texture_);
    for (ID3D11ShaderResourceView* view : s.textures)
        if (view) MakePendingClear(view->texture_);
}

void ID3D11DeviceContext::ClearRenderTargetView(ID3D11RenderTargetView* view, const float colour[4]) {
    if (!view || !colour || !Usable() || record_->lost) return;
    if (!ClearMayWait(view->texture_, view->mip_)) {
        // A clear that waits from before the switch was turned off is made first: nothing stays
        // known of the pixels once clears are made as they are asked.
        MakePendingClear(view->texture_);
        record_->knownPixels.erase(view->texture_);
        ClearColourNow(view->texture_, view->mip_, colour);
        view->texture_->content_ = Content_Fresh();
        return;
    }
    AskClear(view->texture_, colour);
}

void ID3D11DeviceContext::AskClear(ID3D11Texture2D* texture, const float colour[4]) {
    ForgetRecording(texture);
    LetGoPresentCopyInto(texture);
    auto& ends = texture->ends_;
    texture->repeats_ = std::find(ends.begin(), ends.end(), texture->content_) != ends.end();
    ends[texture->endCount_++ % ends.size()] = texture->content_;
    const auto found = record_->knownPixels.find(texture);
    const bool holds = found != record_->knownPixels.end() && std::equal(colour, colour + 4, found->second.rgba);
    if (!holds || !Empty(found->second.changed)) {
        PendingClear& clear = record_->pendingClears[texture];
        // A clear still waiting has not written what it covers: kept draws over it were let go,
        // so a clear of part stays one of all that either covers.
        const bool waiting = clear.colour;
        if (!waiting) clear.held = texture->content_;
        bool part = holds && (!waiting || clear.part);
        clear.area = part ? (waiting ? Union(clear.area, found->second.changed) : found->second.changed) : D3D11_RECT{};
        // A part that is all of the texture makes the clear one of the whole, which needs nothing
        // the texture held.
        const D3D11_RECT whole = {0, 0, int32_t(texture->desc_.Width), int32_t(texture->desc_.Height)};
        const D3D11_RECT covered = Intersect(clear.area, whole);
        if (part && covered.left == 0 && covered.top == 0 && covered.right == whole.right && covered.bottom == whole.bottom)
            part = false;
        clear.part = part;
        clear.colour = true;
        std::copy(colour, colour + 4, clear.rgba);
    }
    texture->content_ = Content_OfClear(colour, texture->desc_);
    KnownPixels& known = record_->knownPixels[texture];
    std::copy(colour, colour + 4, known.rgba);
    known.changed = {};
    known.partCount = 0;
    known.width = texture->desc_.Width;
    known.height = texture->desc_.Height;
}

void ID3D11DeviceContext::ClearDepthStencilView(ID3D11DepthStencilView* view, UINT flags, float depth, uint8_t stencil) {
    if (!view || !Usable() || record_->lost) return;
    flags &= D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL;
    view->texture_->content_ = Content_Fresh();
    if (!ClearMayWait(view->texture_, 0)) {
        MakePendingClear(view->texture_);
        ClearDepthStencilNow(view->texture_, flags, depth, stencil);
        return;
    }
    if (!flags) return;
    // A later clear of one part keeps what an earlier pending one writes into the other.
    PendingClear& clear = record_->pendingClears[view->texture_];
    clear.depthStencil |= flags;
    if (flags & D3D11_CLEAR_DEPTH) clear.depth = depth;
    if (flags & D3D11_CLEAR_STENCIL) clear.stencil = stencil;
}

void ID3D11DeviceContext::CopySubresourceRegion(ID3D11Resource* dest, UINT destSubresource, UINT x, UINT y, UINT,
                                                ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* box) {
    auto* to = dynamic_cast<ID3D11Texture2D*>(dest);
    auto* from = dynamic_cast<ID3D11Texture2D*>(source);
    if (!to || !from || !from->name_ || from->target_ != GL_TEXTURE_2D || !Usable() || record_->lost) return;
    const D3D11_TEXTURE2D_DESC& fd = from->desc_;
    const D3D11_TEXTURE2D_DESC& td = to->desc_;
    if (sourceSubresource >= fd.MipLevels || destSubresource >= td.MipLevels ||
        !DisplayDevice_CopiesBetween(td.Format, fd.Format))
        return;
    const UINT fw = LevelSide(fd.Width, sourceSubresource), fh = LevelSide(fd.Height, sourceSubresource);
    const UINT tw = LevelSide(td.Width, destSubresource), th = LevelSide(td.Height, destSubresource);
    UINT left = box ? box->left : 0, top = box ? box->top : 0;
    UINT right = box ? std::min(box->right, fw) : fw, bottom = box ? std::min(box->bottom, fh) : fh;
    if (right <= left || bottom <= top || x >= tw || y >= th) return;
    right = std::min(right, left + (tw - x));
    bottom = std::min(bottom, top + (th - y));
    // A copy over the whole of a single-level texture replaces its pending clear; from a source
    // known to hold one colour everywhere the copy is a clear to it.
    const bool whole = to != from && to->name_ && to->target_ == GL_TEXTURE_2D && td.MipLevels == 1 && x == 0 &&
                       y == 0 && left == 0 && top == 0 && right == tw && bottom == th;
    const auto held = record_->knownPixels.find(from);
    const bool known =
        whole && sourceSubresource == 0 && held != record_->knownPixels.end() && DeviceRecord_LeavesOut();
    if (known && Empty(held->second.changed)) {
        const KnownPixels uniform = held->second;
        AskClear(to, uniform.rgba);
        return;
    }
    // A copy of all of a texture of its size is named after its source; when the pixels it holds,
    // under what it waits for, are that copy already, nothing needs copying (nor making the source).
    const bool all = whole && sourceSubresource == 0 && fw == tw && fh == th;
    const uint64_t result = all ? Content_OfCopy(from->content_, td) : Content_Fresh();
    const auto waiting = record_->pendingClears.find(to);
    const uint64_t pixels = waiting != record_->pendingClears.end() && waiting->second.colour ? waiting->second.held
                                                                                             : to->content_;
    const bool unchanged = all && pixels == result && DeviceRecord_LeavesOut();
    if (whole) {
        ForgetRecording(to);
        record_->pendingClears.erase(to);
        // A copy into it still waiting is this very copy again when nothing changed.
        if (unchanged) RenewPresentCopyInto(to);
        else LetGoPresentCopyInto(to);
    }
    to->content_ = result;
    // The copy's pixels are known only when it takes them all from a source whose pixels are.
    if (known) {
        KnownPixels copied = held->second;
        copied.Crop(tw, th);
        copied.width = tw;
        copied.height = th;
        record_->knownPixels[to] = copied;
    } else {
        record_->knownPixels.erase(to);
    }
    if (unchanged || (all && DefersPresentCopy(to, from))) return;
    CopyNow(to, destSubresource, x, y, from, sourceSubresource, left, top, right, bottom);
}

void ID3D11DeviceContext::CopyNow(ID3D11Texture2D* to, UINT destSubresource, UINT x, UINT y, ID3D11Texture2D* from,
                                  UINT sourceSubresource, UINT left, UINT top, UINT right, UINT bottom) {
    MakePendingClear(from);
    MakePendingClear(to);
    BeforeWrite(to);
    CopyPixelsNow(to, destSubresource, x, y, from, sourceSubresource, left, top, right, bottom);
}

void ID3D11DeviceContext::CopyPixelsNow(ID3D11Texture2D* to, UINT destSubresource, UINT x, UINT y,
                                        ID3D11Texture2D* from, UINT sourceSubresource, UINT left, UINT top, UINT right,
                                        UINT bottom) {
    const D3D11_TEXTURE2D_DESC& td = to->desc_;
    const PixelFormat* f = PixelFormat_Find(td.Format);
    ScratchPass pass(*record_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, record_->scratchFramebuffers[1]);
    Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, from, sourceSubresource);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    if (!to->staging_.empty()) {
        glPixelStorei(GL_PACK_ROW_LENGTH, GLint(td.Width));
        glReadPixels(GLint(left), GLint(top), GLsizei(right - left), GLsizei(bottom - top), f->layout, f->type,
                     &to->staging_[(size_t(y) * td.Width + x) * f->bytes]);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    } else if (to->name_ && to->target_ == GL_TEXTURE_2D) {
        glActiveTexture(kUploadUnit);
        glBindTexture(GL_TEXTURE_2D, to->name_);
        glCopyTexSubImage2D(GL_TEXTURE_2D, GLint(destSubresource), GLint(x), GLint(y), GLint(left), GLint(top),
                            GLsizei(right - left), GLsizei(bottom - top));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void ID3D11DeviceContext::ResolveSubresource(ID3D11Resource* dest, UINT, ID3D11Resource* source, UINT, DXGI_FORMAT) {
    auto* to = dynamic_cast<ID3D11Texture2D*>(dest);
    auto* from = dynamic_cast<ID3D11Texture2D*>(source);
    if (!to || !from || !to->name_ || !from->name_ || !Usable() || record_->lost) return;
    const D3D11_TEXTURE2D_DESC& fd = from->desc_;
    const D3D11_TEXTURE2D_DESC& td = to->desc_;
    if (fd.Width != td.Width || fd.Height != td.Height || td.SampleDesc.Count != 1) return;
    MakePendingClear(from);
    MakePendingClear(to);
    BeforeWrite(to);
    record_->knownPixels.erase(to);
    to->content_ = Content_Fresh();
    ScratchPass pass(*record_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, record_->scratchFramebuffers[1]);
    Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, from, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, record_->scratchFramebuffers[0]);
    Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, to, 0);
    Attach(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, nullptr, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(0, 0, GLint(fd.Width), GLint(fd.Height), 0, 0, GLint(td.Width), GLint(td.Height),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    state_->targetsDirty = state_->blendDirty = true;
}

void ID3D11DeviceContext::Flush() {
    if (Usable()) glFlush();
}

bool DisplayDevice_KnownPixels(ID3D11DeviceContext* context, ID3D11Texture2D* texture, KnownPixels* known) {
    if (!context || !texture) return false;
    const auto& pixels = DeviceAccess::Record(context).knownPixels;
    const auto found = pixels.find(texture);
    if (found == pixels.end()) return false;
    *known = found->second;
    return true;
}

bool DisplayDevice_IsTransparentClear(ID3D11DeviceContext* context, ID3D11Texture2D* texture) {
    KnownPixels known;
    if (!DisplayDevice_KnownPixels(context, texture, &known) || !Empty(known.changed)) return false;
    return known.rgba[0] == 0 && known.rgba[1] == 0 && known.rgba[2] == 0 && known.rgba[3] == 0;
}

void DisplayDevice_MakeWaitingDraws(ID3D11DeviceContext* context, ID3D11Texture2D* texture) {
    DeviceAccess::MakePendingClear(context, texture);
}

const DeviceRecord& DeviceAccess::Record(ID3D11DeviceContext* context) { return *context->record_; }

void DeviceAccess::MakePendingClear(ID3D11DeviceContext* context, ID3D11Texture2D* texture) {
    if (context && texture) context->MakePendingClear(texture);
}

void DeviceAccess::ForgetTexture(ID3D11DeviceContext* context, ID3D11Texture2D* texture) {
    if (!context) return;
    context->LetGoPresentCopyInto(texture);
    context->ForgetRecording(texture);
}

void DeviceAccess::MarkContextDirty(ID3D11DeviceContext* context) {
    if (context) context->state_->MarkAllDirty();
}

}  // namespace platform

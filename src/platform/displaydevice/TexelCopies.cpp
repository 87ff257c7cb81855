#include "platform/displaydevice/ContextState.h"
#include "platform/displaydevice/DeviceRecord.h"
#include "platform/displaydevice/PixelFormats.h"
#include "platform/displaydevice/PixelRects.h"
#include "platform/displaydevice/SampleReduction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// Most of a frame's pixels go through draws that only copy texels: a surface laid over another at
// its own size or twice it, a sprite at a whole scale, all in white. The software rasteriser has a
// fast path for a rectangle that samples a texture and writes it as it is, but it shades in 8 bits
// with its own texture stepping, and any depth-stencil attachment keeps every draw off it. So the
// targets keep their depth attachment, which gives the pixels a general draw gives, and only a
// draw shown to come out the same either way is made without it:
// - its shader is the built-in textured one, or one that writes the same while the other textures
//   it samples hold one colour (see SampleReduction.h), and every vertex is white, so it writes
//   the texel times one: it is drawn with a shader that writes the texel alone, exactly the same
//   value;
// - every triangle maps whole texels onto whole pixels (each texel an integer number of pixels
//   across, edges on pixel edges, vertices on pixel corners within the texture and no more than a
//   viewport past the viewport's edges), so both paths pick the same texel for every pixel, far
//   from any texel's edge;
// - it samples points from a texture of one level, tests no depth or stencil (and the depth
//   texture is no smaller than the target, which it would bound), writes all four channels of one
//   single-sampled 8-bit target, and blends in one of the ways the game does.
// For these, both paths were compared on this rasteriser for every source colour, source alpha and
// target colour; at one and a half times, or half a texel off, they differ.
//
// The fast path also needs the texture held in the target's channel order, and targets are held blue
// first (see Device.cpp). A texture page given its pixels red first is not turned itself: every
// other draw from it, at any place and scale, would then be open to the fast path's own stepping
// where the target has no depth attachment. Its texel copies sample a blue-first twin instead,
// made at the second copy of the same pixels, and again when they have changed and been copied
// twice more.
namespace platform {

namespace {

constexpr const char* kTexelShader =
    "#version 330 core\n"
    "uniform sampler2D PSTexture0;\n"
    "in vec2 vUv;\n"
    "out vec4 outColour;\n"
    "void main() { outColour = texture(PSTexture0, vUv); }\n";

// The built-in textured vertex stage places POSITION0 by the matrix in rows 8 to 11 of its first
// constant buffer, in a shape the placement reader does not take.
constexpr unsigned kBuiltinMatrixByte = 8 * 16;
// The widest whole scale taken: each pixel's texel lies at least 1/(2 * this) of a texel inside it.
constexpr double kMaxScale = 8;
// How far from a whole pixel, or a whole texel, a corner may lie: well within the rasteriser's
// 1/256 of a pixel, and far below half a pixel's share of a texel at any scale taken.
constexpr double kSnap = 1.0 / 1024;

struct Blend {
    D3D11_BLEND src, dest, srcAlpha, destAlpha;
};
// The blends compared, each added; the first replaces the target.
constexpr Blend kBlends[] = {
    {D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_ONE, D3D11_BLEND_ZERO},
    {D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA},
    {D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA},
    {D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA},
    {D3D11_BLEND_ZERO, D3D11_BLEND_SRC_COLOR, D3D11_BLEND_ZERO, D3D11_BLEND_ONE},
    {D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_ONE, D3D11_BLEND_ONE},
};

bool Whole(double value) { return std::fabs(value - std::round(value)) <= kSnap; }

// Whether texel coordinate t = a * x + b * y + c (texels, window pixels) steps along x alone, a
// whole number of pixels per texel, with texel edges on pixel edges: t0 is its value at a corner
// on a pixel corner.
bool WholeTexels(double a, double b, double t0) {
    if (std::fabs(b) > 1e-9 || a == 0) return false;
    const double scale = 1 / std::fabs(a);
    return scale <= kMaxScale + kSnap && Whole(scale) && Whole(t0 * std::round(scale));
}

}  // namespace

bool ID3D11DeviceContext::TexelCopyState() {
    const State& s = *state_;
    if (!DeviceRecord_LeavesOut()) return false;
    const bool builtin = s.pixelShader->plainTextured_ && s.vertexShader->builtinTextured_;
    if (!builtin && s.vertexShader->placement_.position.empty()) return false;
    if (s.topology != D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST && s.topology != D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP)
        return false;
    const D3D11_DEPTH_STENCIL_DESC& d = s.depthStencil ? s.depthStencil->desc_ : kDefaultDepthStencil;
    if (d.DepthEnable || d.StencilEnable) return false;
    const ID3D11RenderTargetView* view = s.targets[0];
    if (!view || view->mip_ != 0 || std::any_of(s.targets.begin() + 1, s.targets.end(), [](auto* t) { return t; }))
        return false;
    const D3D11_TEXTURE2D_DESC& target = view->texture_->desc_;
    if (!PixelFormat_IsColour8(target.Format) || target.SampleDesc.Count != 1) return false;
    // A smaller depth texture bounds the draw: without it the draw would reach further.
    if (s.depth && (s.depth->texture_->desc_.Width < target.Width || s.depth->texture_->desc_.Height < target.Height))
        return false;
    const D3D11_BLEND_DESC& blend = s.blend ? s.blend->desc_ : kDefaultBlend;
    const D3D11_RENDER_TARGET_BLEND_DESC& b = blend.RenderTarget[0];
    if (blend.AlphaToCoverageEnable || b.RenderTargetWriteMask != 0xf) return false;
    if (b.BlendEnable) {
        if (b.BlendOp != D3D11_BLEND_OP_ADD || b.BlendOpAlpha != D3D11_BLEND_OP_ADD) return false;
        if (std::none_of(std::begin(kBlends), std::end(kBlends), [&b](const Blend& k) {
                return k.src == b.SrcBlend && k.dest == b.DestBlend && k.srcAlpha == b.SrcBlendAlpha &&
                       k.destAlpha == b.DestBlendAlpha;
            }))
            return false;
    }
    const ID3D11ShaderResourceView* texture = s.textures[0];
    const ID3D11SamplerState* sampler = s.samplers[0];
    if (!texture || !sampler || texture->mip_ != 0) return false;
    const D3D11_TEXTURE2D_DESC& source = texture->texture_->desc_;
    // Points on both axes; the mip filter has only the one level to read.
    return PixelFormat_IsColour8(source.Format) && source.MipLevels == 1 && source.SampleDesc.Count == 1 &&
           (sampler->desc_.Filter & ~uint32_t{1}) == 0 && (builtin || SamplesTexelTimesColour());
}

bool ID3D11DeviceContext::HeldTexelOf(UINT slot, HeldTexel* texel) const {
    const State& s = *state_;
    const ID3D11ShaderResourceView* view = slot < kTextureSlots ? s.textures[slot] : nullptr;
    const ID3D11SamplerState* sampler = slot < kTextureSlots ? s.samplers[slot] : nullptr;
    if (!view || !sampler || view->mip_ != 0 || !PixelFormat_IsColour8(view->format_)) return false;
    const D3D11_TEXTURE2D_DESC& desc = view->texture_->desc_;
    // A border colour is read past the edges; anything else reads the texture's own pixels.
    if (!PixelFormat_IsColour8(desc.Format) || desc.MipLevels != 1 || desc.SampleDesc.Count != 1 ||
        sampler->desc_.AddressU == D3D11_TEXTURE_ADDRESS_BORDER || sampler->desc_.AddressV == D3D11_TEXTURE_ADDRESS_BORDER)
        return false;
    const auto known = record_->knownPixels.find(view->texture_);
    if (known == record_->knownPixels.end() || !Empty(known->second.changed)) return false;
    for (size_t i = 0; i < 4; ++i) {
        const float value = known->second.rgba[i];
        if (!(value >= -1e9f && value <= 1e9f)) return false;
        // The 8-bit value a clear to it leaves: near a half, either neighbour.
        const double scaled = std::clamp(double(value), 0.0, 1.0) * 255;
        const double nearest = std::round(scaled);
        const bool halfway = std::fabs(std::fabs(scaled - std::floor(scaled)) - 0.5) < 0.01;
        texel->low[i] = int(halfway ? std::floor(scaled) : nearest);
        texel->high[i] = int(halfway ? std::ceil(scaled) : nearest);
    }
    return true;
}

bool ID3D11DeviceContext::SamplesTexelTimesColour() {
    const State& s = *state_;
    // Only a shader that samples some texture of one colour besides the first can reduce.
    bool held = false;
    HeldTexel texel;
    for (UINT slot = 1; slot < kTextureSlots && !held; ++slot) held = HeldTexelOf(slot, &texel);
    if (!held) return false;
    ID3D11PixelShader& shader = *s.pixelShader;
    if (!shader.reductionTokensRead_) {
        shader.reductionTokensRead_ = true;
        if (!SampleReduction_Tokens(shader.text_, &shader.reductionTokens_)) shader.reductionTokens_.clear();
    }
    const auto constants = [this](unsigned slot) { return PixelConstantBytes(slot); };
    const auto heldBy = [&](const std::string& sampler, HeldTexel* out) {
        unsigned slot = 0;
        return std::sscanf(sampler.c_str(), "PSTexture%u", &slot) == 1 && sampler == "PSTexture" + std::to_string(slot) &&
               HeldTexelOf(slot, out);
    };
    SampleReduction reduction;
    return SampleReduction_ReadRemembered(shader.reductionTokens_, constants, heldBy, &shader.reductionMemo_, &reduction) &&
           reduction.sampler == "PSTexture0" && reduction.coordinate == "vUv" && reduction.colour == "vColour";
}

bool ID3D11DeviceContext::CopiesTexels(UINT count, UINT start, bool* whole, bool* covers) {
    const State& s = *state_;
    if (whole) *whole = false;
    if (covers) *covers = false;
    if (!TexelCopyState()) return false;
    // Every vertex white: 8-bit ones, or float ones.
    AttributeFormat f;
    const ID3D11InputLayout::Attribute* colour = PassedAttribute("vColour", &f);
    const uint8_t* vertices = DrawnVertices(count, start);
    if (!colour || !vertices) return false;
    const size_t size = size_t(f.components) * (f.type == GL_FLOAT ? 4 : 1);
    if (f.components != 4 || !(f.type == GL_FLOAT || (f.type == GL_UNSIGNED_BYTE && f.normalised)) ||
        colour->offset + size > s.stride)
        return false;
    for (UINT v = 0; v < count; ++v) {
        const uint8_t* at = vertices + size_t(v) * s.stride + colour->offset;
        if (f.type == GL_FLOAT) {
            float values[4];
            std::memcpy(values, at, sizeof values);
            if (std::any_of(values, values + 4, [](float x) { return x != 1.0f; })) return false;
        } else if (std::any_of(at, at + 4, [](uint8_t x) { return x != 255; })) {
            return false;
        }
    }
    std::vector<ClipCorner> corners;
    const VertexPlacement& placement = s.vertexShader->builtinTextured_ ? VertexPlacement{"POSITION0", 0, kBuiltinMatrixByte}
                                                                         : s.vertexShader->placement_;
    if (!PlacedCorners(placement, "vUv", count, start, &corners)) return false;
    const D3D11_VIEWPORT& port = s.viewport;
    const D3D11_TEXTURE2D_DESC& source = s.textures[0]->texture_->desc_;
    const D3D11_TEXTURE2D_DESC& target = s.targets[0]->texture_->desc_;
    // Which corner of the target each triangle leaves out (0 top left, 1 top right, 2 bottom
    // left, 3 bottom right), while every texel lands on the pixel of its own place.
    std::vector<int> leftOut;
    bool inPlace = true, atCorners = true;
    for (size_t at = 0; at + 3 <= corners.size(); at += 3) {
        double x[3], y[3], u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            const ClipCorner& c = corners[at + size_t(k)];
            // An orthographic placement within the depth range: nothing divides or clips.
            if (c.clip[3] != 1 || !(c.clip[2] >= 0 && c.clip[2] <= 1)) return false;
            x[k] = port.TopLeftX + (c.clip[0] + 1) * 0.5 * port.Width;
            y[k] = port.TopLeftY + (1 - c.clip[1]) * 0.5 * port.Height;
            u[k] = c.uv[0] * source.Width;
            v[k] = c.uv[1] * source.Height;
        }
        // A triangle of no area, or wholly beyond an edge of the viewport, draws nothing either way
        // (the copies of a background repeated far to the sides of the view).
        const auto beyond = [](const double t[3], double low, double high) {
            return std::all_of(t, t + 3, [low](double p) { return p <= low + kSnap; }) ||
                   std::all_of(t, t + 3, [high](double p) { return p >= high - kSnap; });
        };
        const double det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (det == 0 || beyond(x, port.TopLeftX, port.TopLeftX + port.Width) ||
            beyond(y, port.TopLeftY, port.TopLeftY + port.Height))
            continue;
        const auto within = [](double value, double low, double high) {
            return value >= low - kSnap && value <= high + kSnap;
        };
        for (int k = 0; k < 3; ++k) {
            // Up to a viewport past its edges (a layer wider than the view), as compared.
            if (!Whole(x[k]) || !Whole(y[k]) ||
                !within(x[k], port.TopLeftX - port.Width, port.TopLeftX + 2 * port.Width) ||
                !within(y[k], port.TopLeftY - port.Height, port.TopLeftY + 2 * port.Height) ||
                !within(u[k], 0, source.Width) || !within(v[k], 0, source.Height))
                return false;
        }
        // The texel coordinates' steps across x and y.
        const auto steps = [&](const double t[3], double* dx, double* dy) {
            *dx = ((t[1] - t[0]) * (y[2] - y[0]) - (t[2] - t[0]) * (y[1] - y[0])) / det;
            *dy = ((x[1] - x[0]) * (t[2] - t[0]) - (x[2] - x[0]) * (t[1] - t[0])) / det;
        };
        double ux, uy, vx, vy;
        steps(u, &ux, &uy);
        steps(v, &vx, &vy);
        if (!WholeTexels(ux, uy, u[0]) || !WholeTexels(vy, vx, v[0])) return false;
        int corner = 0;
        for (int k = 0; k < 3; ++k) {
            const bool right = std::fabs(x[k] - target.Width) <= kSnap, bottom = std::fabs(y[k] - target.Height) <= kSnap;
            atCorners = atCorners && (right || std::fabs(x[k]) <= kSnap) && (bottom || std::fabs(y[k]) <= kSnap);
            inPlace = inPlace && std::fabs(u[k] - x[k]) <= kSnap && std::fabs(v[k] - y[k]) <= kSnap;
            corner += (right ? 1 : 0) + (bottom ? 2 : 0);
        }
        // The three corners taken are all but one: 0 + 1 + 2 + 3 = 6.
        leftOut.push_back(6 - corner);
    }
    // Two triangles leaving out opposite corners (0 and 3, or 1 and 2) split the target along a
    // diagonal.
    const bool all = atCorners && leftOut.size() == 2 && leftOut[0] + leftOut[1] == 3;
    if (whole) *whole = all && inPlace;
    if (covers) *covers = all;
    return true;
}

bool ID3D11DeviceContext::ReplacesAll(const D3D11_RECT& bound) const {
    const State& s = *state_;
    const D3D11_RENDER_TARGET_BLEND_DESC& b = (s.blend ? s.blend->desc_ : kDefaultBlend).RenderTarget[0];
    const Blend& copy = kBlends[0];
    const bool replaces = !b.BlendEnable || (b.SrcBlend == copy.src && b.DestBlend == copy.dest &&
                                             b.SrcBlendAlpha == copy.srcAlpha && b.DestBlendAlpha == copy.destAlpha);
    const ID3D11Texture2D* target = s.targets[0]->texture_;
    return replaces && Covers(bound, target->desc_) && s.textures[0]->texture_ != target;
}

ID3D11Texture2D* ID3D11DeviceContext::ReplacingSource(const D3D11_RECT& bound) const {
    const State& s = *state_;
    ID3D11Texture2D* source = s.textures[0]->texture_;
    ID3D11Texture2D* target = s.targets[0]->texture_;
    const D3D11_TEXTURE2D_DESC &from = source->desc_, &to = target->desc_;
    // Both read and written as they are stored: a view of another format would convert the texels.
    const bool stored = s.textures[0]->format_ == from.Format && s.targets[0]->format_ == to.Format;
    return ReplacesAll(bound) && stored && from.Width == to.Width && from.Height == to.Height &&
                   from.Format == to.Format && to.MipLevels == 1
               ? source
               : nullptr;
}

void ID3D11DeviceContext::LetGoClearUnder(ID3D11Texture2D* target) {
    const auto pending = record_->pendingClears.find(target);
    if (pending == record_->pendingClears.end() || recordings_->byTarget.count(target)) return;
    const PendingClear& clear = pending->second;
    if (clear.WholeColour()) record_->pendingClears.erase(pending);
}

bool ID3D11DeviceContext::HoldsUnderClear(ID3D11Texture2D* target, uint64_t content) {
    const auto pending = record_->pendingClears.find(target);
    if (pending == record_->pendingClears.end()) return target->content_ == content;
    const PendingClear& clear = pending->second;
    if (!clear.WholeColour() || clear.held != content) return false;
    // The draws kept after the clear are replaced too.
    ForgetRecording(target);
    record_->pendingClears.erase(pending);
    record_->knownPixels.erase(target);
    target->content_ = content;
    return true;
}

uint32_t ID3D11DeviceContext::BlueFirstTwin(ID3D11Texture2D* texture) {
    const D3D11_TEXTURE2D_DESC& d = texture->desc_;
    if (HeldBlueFirst(d) || !texture->name_ || texture->target_ != GL_TEXTURE_2D ||
        d.Format != DXGI_FORMAT_R8G8B8A8_UNORM || d.MipLevels != 1)
        return 0;
    if (texture->twin_ && texture->twinContent_ == texture->content_) return texture->twin_;
    // Only pixels seen twice are copied: a texture whose pixels change between its copies (a
    // video's frames) would pay for a twin at each and gain nothing.
    if (std::exchange(texture->copiedContent_, texture->content_) != texture->content_) return 0;
    std::vector<uint8_t> texels(size_t(d.Width) * d.Height * 4);
    glActiveTexture(kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, texture->name_);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    if (!texture->twin_) {
        glGenTextures(1, &texture->twin_);
        glBindTexture(GL_TEXTURE_2D, texture->twin_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // Unsized, it takes the order it is first given; later uploads are turned into it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(d.Width), GLsizei(d.Height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, texture->twin_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(d.Width), GLsizei(d.Height), GL_RGBA, GL_UNSIGNED_BYTE,
                    texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    texture->twinContent_ = texture->content_;
    return texture->twin_;
}

ID3D11PixelShader* ID3D11DeviceContext::TexelShader(ID3D11PixelShader* shader) {
    if (!shader->texelFormTried_) {
        shader->texelFormTried_ = true;
        shader->texelForm_ = DeviceAccess::NewPixelShader(record_, kTexelShader);
    }
    return shader->texelForm_;
}

}  // namespace platform

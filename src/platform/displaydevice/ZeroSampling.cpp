#include "platform/displaydevice/ZeroSampling.h"

#include "platform/displaydevice/ContentIds.h"
#include "platform/displaydevice/ContextState.h"
#include "platform/displaydevice/PixelFormats.h"
#include "platform/displaydevice/PixelRects.h"
#include "platform/displaydevice/SamplingReach.h"
#include "platform/displaydevice/ShaderTokens.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

// A pass that draws a surface holding nothing this frame (a layer of text and icons that are all
// off screen) still runs its pixel shader on every pixel, and a shader that looks at neighbours
// (an outline) samples its texture many times per pixel. When every texture the shader samples is
// known to be transparent black everywhere, each sample is (0, 0, 0, 0) whatever its coordinates,
// filter or repeat mode, so the draw runs the shader with its texture calls replaced by that
// constant: the same arithmetic on the same values, without the sampling.
//
// Only calls of `texture` are replaced. The textures stay bound, so any other way of sampling them
// still reads the same zeros; it only costs what it costs.
namespace platform {

namespace {

bool s_zeroSampling = true;

// Sampling made constant is work left out, so it waits for both switches.
bool ZeroSamplingOn() { return s_zeroSampling && DeviceRecord_LeavesOut(); }

// The value types a uniform may have beside the sampler it may be; anything else (another kind of
// sampler, an array of samplers) leaves the program's sampling unknown.
constexpr GLenum kValueTypes[] = {
    GL_FLOAT,        GL_FLOAT_VEC2,        GL_FLOAT_VEC3,        GL_FLOAT_VEC4,        GL_INT,
    GL_INT_VEC2,     GL_INT_VEC3,          GL_INT_VEC4,          GL_UNSIGNED_INT,      GL_UNSIGNED_INT_VEC2,
    GL_UNSIGNED_INT_VEC3, GL_UNSIGNED_INT_VEC4, GL_BOOL,         GL_BOOL_VEC2,         GL_BOOL_VEC3,
    GL_BOOL_VEC4,    GL_FLOAT_MAT2,        GL_FLOAT_MAT3,        GL_FLOAT_MAT4,        GL_FLOAT_MAT2x3,
    GL_FLOAT_MAT2x4, GL_FLOAT_MAT3x2,      GL_FLOAT_MAT3x4,      GL_FLOAT_MAT4x2,      GL_FLOAT_MAT4x3};

// The pixel that holds the centroid of the first triangle, in the viewport's pixels; false when a
// corner is at or behind the eye, or a value is not finite.
bool PixelInside(const std::vector<ClipCorner>& corners, const D3D11_VIEWPORT& viewport, int32_t* x, int32_t* y) {
    double sx = 0, sy = 0;
    for (size_t k = 0; k < 3; ++k) {
        const double* clip = corners[k].clip;
        if (!(clip[3] > 0)) return false;
        sx += viewport.TopLeftX + (clip[0] / clip[3] + 1) * 0.5 * viewport.Width;
        sy += viewport.TopLeftY + (1 - clip[1] / clip[3]) * 0.5 * viewport.Height;
    }
    sx /= 3;
    sy /= 3;
    if (!std::isfinite(sx) || !std::isfinite(sy) || std::fabs(sx) > 16384 || std::fabs(sy) > 16384) return false;
    *x = int32_t(std::floor(sx));
    *y = int32_t(std::floor(sy));
    return true;
}

// The units the program's samplers read, one bit each.
uint32_t SampledUnits(GLuint program) {
    GLint uniforms = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    uint32_t units = 0;
    for (GLint u = 0; u < uniforms; ++u) {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(u), sizeof name, nullptr, &size, &type, name);
        if (std::find(std::begin(kValueTypes), std::end(kValueTypes), type) != std::end(kValueTypes)) continue;
        if (type != GL_SAMPLER_2D || size != 1) return DeviceRecord::kUnknownUnits;
        GLint unit = -1;
        glGetUniformiv(program, glGetUniformLocation(program, name), &unit);
        if (unit < 0 || unit >= GLint(kTextureSlots)) return DeviceRecord::kUnknownUnits;
        units |= 1u << unit;
    }
    return units;
}

// The source with every call of `texture` replaced by transparent black; empty when it has none
// or a call is not closed.
std::string ZeroSampling_Source(const std::string& text) {
    const std::string source = ShaderTokens_WithoutComments(text);
    std::string out;
    size_t copied = 0, calls = 0;
    for (size_t at = source.find("texture"); at != std::string::npos; at = source.find("texture", at + 1)) {
        const size_t after = at + 7;
        if ((at > 0 && ShaderTokens_IdentifierChar(source[at - 1])) || (after < source.size() && ShaderTokens_IdentifierChar(source[after])))
            continue;
        size_t open = after;
        while (open < source.size() && std::isspace(static_cast<unsigned char>(source[open]))) ++open;
        if (open >= source.size() || source[open] != '(') continue;
        size_t close = open;
        for (int depth = 0; close < source.size(); ++close) {
            if (source[close] == '(') ++depth;
            if (source[close] == ')' && --depth == 0) break;
        }
        if (close >= source.size()) return {};
        out.append(source, copied, at - copied);
        out += "vec4(0.0)";
        copied = close + 1;
        at = close;
        ++calls;
    }
    if (calls == 0) return {};
    out.append(source, copied, std::string::npos);
    return out;
}

// The declarations `<qualifier> <type> <name> ;` of a source, by name; false when the qualifier
// declares anything in another shape (several names, a block, a function parameter).
bool Declared(const std::vector<std::string>& tokens, const char* qualifier, std::vector<std::string>* names) {
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] != qualifier) continue;
        if (i + 3 >= tokens.size() || !ShaderTokens_IsName(tokens[i + 1]) || !ShaderTokens_IsName(tokens[i + 2]) || tokens[i + 3] != ";")
            return false;
        names->push_back(tokens[i + 2]);
    }
    return true;
}

size_t Count(const std::vector<std::string>& tokens, const std::string& name) {
    return size_t(std::count(tokens.begin(), tokens.end(), name));
}

// The inputs a pixel shader reads, and whether nothing else that differs between pixels reaches
// its result: no built-in input (the pixel's position, say), no pasted names that could hide one.
bool PlaceFree(const std::string& text, std::vector<std::string>* reads) {
    const std::vector<std::string> tokens = ShaderTokens_Of(text);
    std::vector<std::string> inputs;
    if (text.find("##") != std::string::npos || !Declared(tokens, "in", &inputs) ||
        std::any_of(tokens.begin(), tokens.end(), [](const std::string& t) { return t.rfind("gl_", 0) == 0; }))
        return false;
    for (const std::string& input : inputs)
        if (Count(tokens, input) > 1) reads->push_back(input);
    return true;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ZeroSampling_PassedInputs(const std::string& text,
                                                                          const std::vector<ShaderInput>& inputs) {
    const std::vector<std::string> tokens = ShaderTokens_Of(text);
    std::vector<std::string> outputs;
    std::vector<std::pair<std::string, std::string>> passed;
    if (text.find("##") != std::string::npos || !Declared(tokens, "out", &outputs)) return passed;
    for (const std::string& output : outputs) {
        if (Count(tokens, output) != 2) continue;
        for (size_t i = 0; i + 3 < tokens.size(); ++i) {
            if (tokens[i] != output || tokens[i + 1] != "=" || tokens[i + 3] != ";") continue;
            const auto input = std::find_if(inputs.begin(), inputs.end(),
                                            [&](const ShaderInput& in) { return in.name == tokens[i + 2]; });
            if (input != inputs.end()) passed.emplace_back(output, input->name);
        }
    }
    return passed;
}

bool ID3D11DeviceContext::HoldsTransparentBlackOutside(UINT slot, D3D11_RECT* content) const {
    const State& s = *state_;
    const ID3D11ShaderResourceView* view = s.textures[slot];
    if (!view) return false;
    ID3D11Texture2D* texture = view->texture_;
    const D3D11_TEXTURE2D_DESC& desc = texture->desc_;
    if (texture->target_ != GL_TEXTURE_2D || desc.MipLevels != 1 || !PixelFormat_IsColour8(desc.Format)) return false;
    // A texture drawn into by this draw would be read as it is being written.
    for (const ID3D11RenderTargetView* target : s.targets)
        if (target && target->texture_ == texture) return false;
    const auto known = record_->knownPixels.find(texture);
    if (known == record_->knownPixels.end()) return false;
    const KnownPixels& pixels = known->second;
    if (std::any_of(pixels.rgba, pixels.rgba + 4, [](float c) { return c != 0; })) return false;
    *content = Empty(pixels.changed) ? D3D11_RECT{} : pixels.changed;
    // Without a sampler of its own the texture's repeat mode is not known.
    const ID3D11SamplerState* sampler = s.samplers[slot];
    if (!sampler) return Empty(*content);
    // Sampling outside the texture with a border returns the border's colour.
    const D3D11_SAMPLER_DESC& d = sampler->desc_;
    const bool border = d.AddressU == D3D11_TEXTURE_ADDRESS_BORDER || d.AddressV == D3D11_TEXTURE_ADDRESS_BORDER ||
                        d.AddressW == D3D11_TEXTURE_ADDRESS_BORDER;
    if (border && std::any_of(d.BorderColor, d.BorderColor + 4, [](float c) { return c != 0; })) return false;
    if (Empty(*content)) return true;
    // Content is only near where it lies when coordinates past an edge stay at that edge, and a
    // sample reads no further than a texel's neighbours.
    const auto stays = [](D3D11_TEXTURE_ADDRESS_MODE m) {
        return m == D3D11_TEXTURE_ADDRESS_CLAMP || m == D3D11_TEXTURE_ADDRESS_BORDER;
    };
    return stays(d.AddressU) && stays(d.AddressV) && d.Filter != D3D11_FILTER_ANISOTROPIC;
}

bool ID3D11DeviceContext::HoldsTransparentBlack(UINT slot) const {
    D3D11_RECT content;
    return HoldsTransparentBlackOutside(slot, &content) && Empty(content);
}

uint32_t ID3D11DeviceContext::UnitsSampled(GLuint program) {
    const State& s = *state_;
    const auto key = std::make_pair(s.vertexShader->id_, s.pixelShader->id_);
    auto units = record_->sampledUnits.find(key);
    if (units == record_->sampledUnits.end()) units = record_->sampledUnits.emplace(key, SampledUnits(program)).first;
    return units->second == DeviceRecord::kUnknownUnits ? 0 : units->second;
}

ID3D11PixelShader* ID3D11DeviceContext::ZeroSampledForm(ID3D11PixelShader* shader) {
    if (!shader->zeroSampledTried_) {
        shader->zeroSampledTried_ = true;
        const std::string source = ZeroSampling_Source(shader->text_);
        if (!source.empty()) shader->zeroSampled_ = DeviceAccess::NewPixelShader(record_, source);
        if (ID3D11PixelShader* form = shader->zeroSampled_) form->zeroPlaceFree_ = PlaceFree(source, &form->zeroReads_);
    }
    return shader->zeroSampled_;
}

ID3D11PixelShader* ID3D11DeviceContext::ZeroSampledShader(GLuint program) {
    State& s = *state_;
    ID3D11PixelShader* shader = s.pixelShader;
    if (!ZeroSamplingOn() || (shader->zeroSampledTried_ && !shader->zeroSampled_)) return nullptr;
    const uint32_t units = UnitsSampled(program);
    if (units == 0) return nullptr;
    for (UINT slot = 0; slot < kTextureSlots; ++slot)
        if ((units >> slot & 1) && !HoldsTransparentBlack(slot)) return nullptr;
    return ZeroSampledForm(shader);
}

bool ID3D11DeviceContext::PlacedCorners(const VertexPlacement& placement, const std::string& coordinate, UINT count,
                                        UINT start, std::vector<ClipCorner>* corners) const {
    const State& s = *state_;
    const ID3D11VertexShader& vs = *s.vertexShader;
    const ID3D11Buffer* constants = s.vertexConstants[placement.slot];
    float matrix[16];
    if (!constants || constants->shadow_.size() < size_t(placement.byte) + sizeof matrix) return false;
    std::memcpy(matrix, constants->shadow_.data() + placement.byte, sizeof matrix);
    // The byte offset and float count of the attribute behind a vertex input.
    const auto attribute = [&](const std::string& input, size_t* offset, int* components) {
        const auto in = std::find_if(vs.inputs_.begin(), vs.inputs_.end(), [&](const ShaderInput& i) { return i.name == input; });
        if (in == vs.inputs_.end()) return false;
        const auto& attributes = s.layout->attributes_;
        const auto a = std::find_if(attributes.begin(), attributes.end(), [&](const auto& at) { return at.location == in->location; });
        AttributeFormat f;
        if (a == attributes.end() || !AttributeFormat_Find(a->format, &f) || f.type != GL_FLOAT || f.integer ||
            f.components < 2 || a->offset + size_t(f.components) * 4 > s.stride)
            return false;
        *offset = a->offset;
        *components = f.components;
        return true;
    };
    const auto passed = std::find_if(vs.passed_.begin(), vs.passed_.end(), [&](const auto& p) { return p.first == coordinate; });
    size_t position = 0, uv = 0;
    int positionFloats = 0, uvFloats = 0;
    if (passed == vs.passed_.end() || !attribute(placement.position, &position, &positionFloats) ||
        !attribute(passed->second, &uv, &uvFloats))
        return false;
    const uint8_t* vertices = DrawnVertices(count, start);
    if (!vertices) return false;
    const auto corner = [&](UINT v) {
        const uint8_t* at = vertices + size_t(v) * s.stride;
        float p[4] = {0, 0, 0, 1}, t[2];
        std::memcpy(p, at + position, size_t(std::min(positionFloats, 3)) * 4);
        std::memcpy(t, at + uv, sizeof t);
        ClipCorner c{};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) c.clip[row] += double(matrix[column * 4 + row]) * p[column];
        c.uv[0] = t[0];
        c.uv[1] = t[1];
        return c;
    };
    corners->clear();
    if (s.topology == D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST) {
        corners->reserve(count / 3 * 3);
        for (UINT v = 0; v < count / 3 * 3; ++v) corners->push_back(corner(v));
    } else if (s.topology == D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP) {
        corners->reserve(count < 3 ? 0 : size_t(count - 2) * 3);
        for (UINT v = 0; v + 3 <= count; ++v)
            for (UINT k = v; k < v + 3; ++k) corners->push_back(corner(k));
    } else {
        return false;
    }
    return true;
}

bool ID3D11DeviceContext::ZeroOutsideReach(GLuint program, const D3D11_RECT& bound, UINT count, UINT start,
                                           D3D11_RECT* area, std::vector<D3D11_RECT>* pieces) {
    State& s = *state_;
    ID3D11PixelShader* const shader = s.pixelShader;
    // Large draws (a batch of sprites) gain little against what working out their corners costs.
    constexpr UINT kMaxVertices = 96;
    if (!ZeroSamplingOn() || count > kMaxVertices || s.vertexShader->placement_.position.empty()) return false;
    if (!shader->reachRead_) {
        shader->reachRead_ = true;
        shader->reach_ = SamplingReach_Read(shader->text_);
    }
    if (shader->reach_.coordinate.empty()) return false;
    uint32_t units = UnitsSampled(program);
    if (units == 0) return false;
    // What each sampled texture holds is looked up first: most draws read a texture that is not
    // known, and need no more work. A shader whose output is one texture's sample times finite
    // factors needs only that texture known: elsewhere it writes transparent black exactly.
    std::array<D3D11_RECT, kTextureSlots> contents{};
    const int factor = FactorUnit(units, count, start);
    const bool black = factor >= 0 && HoldsTransparentBlackOutside(UINT(factor), &contents[UINT(factor)]) &&
                       KeepsTargetUnderZero(true);
    if (black) units = 1u << factor;
    for (UINT slot = 0; slot < kTextureSlots && !black; ++slot)
        if ((units >> slot & 1) && !HoldsTransparentBlackOutside(slot, &contents[slot])) return false;
    Interval du, dv;
    const auto constants = [this](unsigned slot) { return PixelConstantBytes(slot); };
    std::vector<ClipCorner> corners;
    if (!SamplingReach_Offsets(shader->reach_, constants, &du, &dv) ||
        !PlacedCorners(s.vertexShader->placement_, shader->reach_.coordinate, count, start, &corners))
        return false;
    // Texels a filter and the shader's rounding may reach past the content, on every side.
    constexpr int kSpare = 2;
    constexpr double kEdge = std::numeric_limits<double>::infinity();
    // Each part of a texture's content is reached on its own: a few texts far apart reach a few
    // small areas rather than all that bounds them.
    D3D11_RECT covered{};
    pieces->clear();
    for (UINT slot = 0; slot < kTextureSlots; ++slot) {
        if (!(units >> slot & 1) || Empty(contents[slot])) continue;
        ID3D11Texture2D* texture = s.textures[slot]->texture_;
        const KnownPixels& known = record_->knownPixels.at(texture);
        const double w = texture->desc_.Width, h = texture->desc_.Height;
        // Known pixels whose parts were not kept are one part, all that bounds their content.
        const UINT parts = known.partCount > 0 ? known.partCount : 1;
        for (UINT p = 0; p < parts; ++p) {
            const D3D11_RECT& content = known.partCount > 0 ? known.parts[p] : contents[slot];
            const Interval u{content.left - kSpare <= 0 ? -kEdge : (content.left - kSpare) / w - du.high,
                             content.right + kSpare >= w ? kEdge : (content.right + kSpare) / w - du.low};
            const Interval v{content.top - kSpare <= 0 ? -kEdge : (content.top - kSpare) / h - dv.high,
                             content.bottom + kSpare >= h ? kEdge : (content.bottom + kSpare) / h - dv.low};
            D3D11_RECT part;
            if (!SamplingReach_Covered(corners, u, v, s.viewport, &part)) return false;
            covered = Union(covered, part);
            if (!Empty(Intersect(part, bound))) pieces->push_back(Intersect(part, bound));
        }
    }
    MakeDisjoint(*pieces);
    if (black) {
        *area = covered;
        return true;
    }
    // Elsewhere every sample reads transparent black, so each pixel is what the zero-sampled form
    // makes of it, and that must leave the target as it is.
    ID3D11PixelShader* form = ZeroSampledForm(shader);
    if (!form) return false;
    form->AddRef();
    s.pixelShader = form;
    const GLuint linked = LinkedProgram();
    const bool leaves = linked && ZeroSampledLeavesTarget(linked, bound, count, start, &corners);
    s.pixelShader = shader;
    form->Release();
    if (!leaves) return false;
    *area = covered;
    return true;
}

bool ID3D11DeviceContext::KeepsTargetUnderZero(bool black) const {
    const State& s = *state_;
    // The blend adds nothing of a source of alpha 0 (its factor on the colour is that alpha or 0,
    // or any factor of the pixels when the colour is 0 too; on the alpha, any finite factor times
    // 0) and keeps all of the destination.
    const D3D11_BLEND_DESC& blend = s.blend ? s.blend->desc_ : kDefaultBlend;
    const D3D11_RENDER_TARGET_BLEND_DESC& b = blend.RenderTarget[0];
    const auto takesAlpha = [black](D3D11_BLEND f) {
        if (black) return f != D3D11_BLEND_BLEND_FACTOR && f != D3D11_BLEND_INV_BLEND_FACTOR;
        return f == D3D11_BLEND_ZERO || f == D3D11_BLEND_SRC_ALPHA || f == D3D11_BLEND_SRC_ALPHA_SAT;
    };
    const auto keeps = [](D3D11_BLEND f) { return f == D3D11_BLEND_ONE || f == D3D11_BLEND_INV_SRC_ALPHA; };
    if (blend.AlphaToCoverageEnable || !b.BlendEnable || b.BlendOp != D3D11_BLEND_OP_ADD ||
        b.BlendOpAlpha != D3D11_BLEND_OP_ADD || !takesAlpha(b.SrcBlend) || !keeps(b.DestBlend) || !keeps(b.DestBlendAlpha))
        return false;
    // One 8-bit target, which clamps the alpha written to 0, and no depth or stencil written.
    const ID3D11RenderTargetView* view = s.targets[0];
    if (!view || view->mip_ != 0 || std::any_of(s.targets.begin() + 1, s.targets.end(), [](auto* t) { return t; }))
        return false;
    if (!PixelFormat_IsColour8(view->texture_->desc_.Format)) return false;
    const D3D11_DEPTH_STENCIL_DESC& d = s.depthStencil ? s.depthStencil->desc_ : kDefaultDepthStencil;
    return !(s.depth && ((d.DepthEnable && d.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL) ||
                         (d.StencilEnable && d.StencilWriteMask)));
}

const ID3D11InputLayout::Attribute* ID3D11DeviceContext::PassedAttribute(const std::string& read,
                                                                         AttributeFormat* format) const {
    const State& s = *state_;
    const auto& passed = s.vertexShader->passed_;
    const auto pass = std::find_if(passed.begin(), passed.end(), [&](const auto& p) { return p.first == read; });
    if (pass == passed.end()) return nullptr;
    const auto& inputs = s.vertexShader->inputs_;
    const auto input = std::find_if(inputs.begin(), inputs.end(), [&](const ShaderInput& in) { return in.name == pass->second; });
    if (input == inputs.end()) return nullptr;
    const auto& attributes = s.layout->attributes_;
    const auto attribute = std::find_if(attributes.begin(), attributes.end(),
                                        [&](const auto& a) { return a.location == input->location; });
    if (attribute == attributes.end() || !AttributeFormat_Find(attribute->format, format)) return nullptr;
    return &*attribute;
}

const std::vector<uint8_t>* ID3D11DeviceContext::PixelConstantBytes(unsigned slot) const {
    const ID3D11Buffer* buffer = slot < kConstantSlots ? state_->pixelConstants[slot] : nullptr;
    return buffer && !buffer->shadow_.empty() ? &buffer->shadow_ : nullptr;
}

const uint8_t* ID3D11DeviceContext::DrawnVertices(UINT count, UINT start) const {
    const State& s = *state_;
    const std::vector<uint8_t>& bytes = s.vertexBuffer->shadow_;
    const size_t first = s.VertexByte(start);
    return bytes.empty() || first + size_t(count) * s.stride > bytes.size() ? nullptr : bytes.data() + first;
}

int ID3D11DeviceContext::FactorUnit(uint32_t units, UINT count, UINT start) {
    const State& s = *state_;
    ID3D11PixelShader* const shader = s.pixelShader;
    if (!shader->factorRead_) {
        shader->factorRead_ = true;
        shader->hasFactor_ = SampleFactor_Read(shader->text_, &shader->factor_);
    }
    unsigned unit = 0;
    if (!shader->hasFactor_ || std::sscanf(shader->factor_.sampler.c_str(), "PSTexture%u", &unit) != 1 ||
        unit >= kTextureSlots || !(units >> unit & 1))
        return -1;
    // Each input among the factors is a vertex input passed on unchanged, finite on every vertex
    // (and so wherever it is interpolated): 8-bit normalised, or floats checked one by one.
    const uint8_t* vertices = DrawnVertices(count, start);
    if (!vertices) return -1;
    for (const std::string& read : shader->factor_.inputs) {
        AttributeFormat f;
        const ID3D11InputLayout::Attribute* attribute = PassedAttribute(read, &f);
        if (!attribute || f.integer) return -1;
        if (f.type == GL_UNSIGNED_BYTE && f.normalised) continue;
        if (f.type != GL_FLOAT || attribute->offset + size_t(f.components) * 4 > s.stride) return -1;
        for (UINT v = 0; v < count; ++v) {
            float values[4] = {};
            std::memcpy(values, vertices + size_t(v) * s.stride + attribute->offset, size_t(f.components) * 4);
            // Far from the largest float, so that interpolating cannot overflow either.
            constexpr float kLargest = 1e30f;
            if (!std::all_of(values, values + f.components, [](float x) { return std::fabs(x) <= kLargest; })) return -1;
        }
    }
    return int(unit);
}

bool ID3D11DeviceContext::ZeroSampledLeavesTarget(GLuint program, const D3D11_RECT& bound, UINT count, UINT start,
                                                   const std::vector<ClipCorner>* corners) {
    State& s = *state_;
    const ID3D11PixelShader* form = s.pixelShader;
    if (!form->zeroPlaceFree_ || !KeepsTargetUnderZero(false)) return false;
    // Every input the form reads is a vertex input passed on unchanged and equal on every vertex.
    const uint8_t* vertices = DrawnVertices(count, start);
    if (!vertices) return false;
    ContentKey& key = s.drawKey;
    key.Clear();
    key.Add(s.vertexShader->id_, form->id_);
    for (const std::string& read : form->zeroReads_) {
        AttributeFormat f;
        const ID3D11InputLayout::Attribute* attribute = PassedAttribute(read, &f);
        if (!attribute) return false;
        const size_t size = size_t(f.components) * (f.type == GL_FLOAT ? 4 : 1);
        if (attribute->offset + size > s.stride) return false;
        const uint8_t* at = vertices + attribute->offset;
        for (UINT v = 1; v < count; ++v)
            if (std::memcmp(at, at + size_t(v) * s.stride, size) != 0) return false;
        key.Add(attribute->format, Content_OfBytes(at, size));
    }
    for (const auto* stage : {&s.vertexConstants, &s.pixelConstants})
        for (const ID3D11Buffer* constants : *stage) {
            if (!constants) key.Add(uint64_t{0});
            else if (!constants->shadow_.empty()) key.Add(Content_OfBytes(constants->shadow_.data(), constants->shadow_.size()));
            else key.Add(constants->content_);
        }
    const uint64_t name = key.After(0);
    // The pixel the form is drawn at: one inside the first triangle when its corners are known, as
    // the middle of the bound may lie outside the draw (a layer drawn off to one side), which
    // tells nothing of the form; that draw and a later one over the middle may read alike.
    int32_t x = (bound.left + bound.right) / 2, y = (bound.top + bound.bottom) / 2;
    const bool inside = corners && corners->size() >= 3 && PixelInside(*corners, s.viewport, &x, &y);
    // A first triangle outside the pixels the draw may change (one of a layer sliding in) tells
    // nothing now; a later draw is asked again.
    if (inside && (x < bound.left || x >= bound.right || y < bound.top || y >= bound.bottom)) return false;
    using Probe = State::ZeroProbe;
    if (const auto found = s.zeroSampledLeaves.find(name); found != s.zeroSampledLeaves.end()) {
        if (found->second == Probe::Leaves || found->second == Probe::Writes) return found->second == Probe::Leaves;
        if (!inside || found->second == Probe::MissedInside) return false;
    }

    // The form's one colour, from that pixel moved onto a one-pixel float target; a pixel the draw
    // does not reach keeps a value no shader writes in practice, and then nothing is left out.
    if (!s.probe) {
        D3D11_TEXTURE2D_DESC desc{};
        desc.Width = desc.Height = 1;
        desc.MipLevels = desc.ArraySize = 1;
        desc.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        desc.SampleDesc.Count = 1;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_RENDER_TARGET;
        if (FAILED(DeviceAccess::CreateTexture(record_, &desc, nullptr, &s.probe))) return false;
        s.probeView = new ID3D11RenderTargetView(record_, s.probe, desc.Format, 0);
    }
    constexpr float kUnreached = -7777.0f;
    const float unreached[4] = {kUnreached, kUnreached, kUnreached, kUnreached};
    ClearColourNow(s.probe, 0, unreached);
    for (ID3D11ShaderResourceView* texture : s.textures)
        if (texture) MakePendingClear(texture->texture_);
    const HeldBindings saved(s);
    ContextBindings probe = saved.get();
    probe.targets = {};
    probe.targets[0] = s.probeView;
    probe.depth = nullptr;
    probe.blend = nullptr;
    probe.depthStencil = nullptr;
    probe.viewport.TopLeftX -= float(x);
    probe.viewport.TopLeftY -= float(y);
    s.Bind(probe);
    DrawNow(program, count, start, {0, 0, 1, 1}, true, true);
    s.Bind(saved.get());
    float colour[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, record_->scratchFramebuffers[1]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, DeviceAccess::TextureName(s.probe), 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, colour);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const bool reached = std::none_of(colour, colour + 4, [](float c) { return c == kUnreached; });
    const bool leaves = reached && std::all_of(colour, colour + 4, [](float c) { return std::isfinite(c); }) && colour[3] <= 0;
    constexpr size_t kMaxKept = 256;
    if (s.zeroSampledLeaves.size() >= kMaxKept) s.zeroSampledLeaves.clear();
    s.zeroSampledLeaves[name] = reached ? (leaves ? Probe::Leaves : Probe::Writes)
                                        : (inside ? Probe::MissedInside : Probe::MissedMiddle);
    return leaves;
}

void DisplayDevice_SetZeroSampling(bool on) { s_zeroSampling = on; }

}  // namespace platform

#include "platform/displaydevice/ZeroSampling.h"

#include "platform/displaydevice/ContentIds.h"
#include "platform/displaydevice/ContextState.h"
#include "platform/displaydevice/PixelFormats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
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

// The value types a uniform may have beside the sampler it may be; anything else (another kind of
// sampler, an array of samplers) leaves the program's sampling unknown.
constexpr GLenum kValueTypes[] = {
    GL_FLOAT,        GL_FLOAT_VEC2,        GL_FLOAT_VEC3,        GL_FLOAT_VEC4,        GL_INT,
    GL_INT_VEC2,     GL_INT_VEC3,          GL_INT_VEC4,          GL_UNSIGNED_INT,      GL_UNSIGNED_INT_VEC2,
    GL_UNSIGNED_INT_VEC3, GL_UNSIGNED_INT_VEC4, GL_BOOL,         GL_BOOL_VEC2,         GL_BOOL_VEC3,
    GL_BOOL_VEC4,    GL_FLOAT_MAT2,        GL_FLOAT_MAT3,        GL_FLOAT_MAT4,        GL_FLOAT_MAT2x3,
    GL_FLOAT_MAT2x4, GL_FLOAT_MAT3x2,      GL_FLOAT_MAT3x4,      GL_FLOAT_MAT4x2,      GL_FLOAT_MAT4x3};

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

bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The source without its comments, each replaced by a space (line breaks kept).
std::string WithoutComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0) {
            i = std::min(text.find('\n', i), text.size());
            out += ' ';
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            out += ' ';
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The source with every call of `texture` replaced by transparent black; empty when it has none
// or a call is not closed.
std::string ZeroSampling_Source(const std::string& text) {
    const std::string source = WithoutComments(text);
    std::string out;
    size_t copied = 0, calls = 0;
    for (size_t at = source.find("texture"); at != std::string::npos; at = source.find("texture", at + 1)) {
        const size_t after = at + 7;
        if ((at > 0 && IdentifierChar(source[at - 1])) || (after < source.size() && IdentifierChar(source[after])))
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

// The source's words and marks, comments left out: names and numbers whole, any other mark alone.
std::vector<std::string> Tokens(const std::string& text) {
    const std::string source = WithoutComments(text);
    std::vector<std::string> tokens;
    for (size_t i = 0; i < source.size();) {
        if (std::isspace(static_cast<unsigned char>(source[i]))) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        if (IdentifierChar(source[i]))
            while (end < source.size() && (IdentifierChar(source[end]) || source[end] == '.')) ++end;
        tokens.push_back(source.substr(i, end - i));
        i = end;
    }
    return tokens;
}

bool IsName(const std::string& token) {
    return !token.empty() && (std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_');
}

// The declarations `<qualifier> <type> <name> ;` of a source, by name; false when the qualifier
// declares anything in another shape (several names, a block, a function parameter).
bool Declared(const std::vector<std::string>& tokens, const char* qualifier, std::vector<std::string>* names) {
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] != qualifier) continue;
        if (i + 3 >= tokens.size() || !IsName(tokens[i + 1]) || !IsName(tokens[i + 2]) || tokens[i + 3] != ";")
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
    const std::vector<std::string> tokens = Tokens(text);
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
    const std::vector<std::string> tokens = Tokens(text);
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

bool ID3D11DeviceContext::HoldsTransparentBlack(UINT slot) const {
    const State& s = *state_;
    const ID3D11ShaderResourceView* view = s.textures[slot];
    if (!view) return false;
    ID3D11Texture2D* texture = view->texture_;
    const D3D11_TEXTURE2D_DESC& desc = texture->desc_;
    if (texture->target_ != GL_TEXTURE_2D || desc.MipLevels != 1 ||
        (desc.Format != DXGI_FORMAT_R8G8B8A8_UNORM && desc.Format != DXGI_FORMAT_B8G8R8A8_UNORM))
        return false;
    // A texture drawn into by this draw would be read as it is being written.
    for (const ID3D11RenderTargetView* target : s.targets)
        if (target && target->texture_ == texture) return false;
    const auto known = record_->knownPixels.find(texture);
    if (known == record_->knownPixels.end()) return false;
    const KnownPixels& pixels = known->second;
    const D3D11_RECT& changed = pixels.changed;
    if (changed.right > changed.left && changed.bottom > changed.top) return false;
    if (std::any_of(pixels.rgba, pixels.rgba + 4, [](float c) { return c != 0; })) return false;
    // Sampling outside the texture with a border returns the border's colour.
    if (const ID3D11SamplerState* sampler = s.samplers[slot]) {
        const D3D11_SAMPLER_DESC& d = sampler->desc_;
        const bool border = d.AddressU == D3D11_TEXTURE_ADDRESS_BORDER || d.AddressV == D3D11_TEXTURE_ADDRESS_BORDER ||
                            d.AddressW == D3D11_TEXTURE_ADDRESS_BORDER;
        if (border && std::any_of(d.BorderColor, d.BorderColor + 4, [](float c) { return c != 0; })) return false;
    }
    return true;
}

ID3D11PixelShader* ID3D11DeviceContext::ZeroSampledShader(GLuint program) {
    State& s = *state_;
    ID3D11PixelShader* shader = s.pixelShader;
    if (!s_zeroSampling || (shader->zeroSampledTried_ && !shader->zeroSampled_)) return nullptr;
    const auto key = std::make_pair(s.vertexShader->id_, shader->id_);
    auto units = record_->sampledUnits.find(key);
    if (units == record_->sampledUnits.end()) units = record_->sampledUnits.emplace(key, SampledUnits(program)).first;
    if (units->second == 0 || units->second == DeviceRecord::kUnknownUnits) return nullptr;
    for (UINT slot = 0; slot < kTextureSlots; ++slot)
        if ((units->second >> slot & 1) && !HoldsTransparentBlack(slot)) return nullptr;
    if (!shader->zeroSampledTried_) {
        shader->zeroSampledTried_ = true;
        const std::string source = ZeroSampling_Source(shader->text_);
        if (!source.empty()) shader->zeroSampled_ = DeviceAccess::NewPixelShader(record_, source);
        if (ID3D11PixelShader* form = shader->zeroSampled_) form->zeroPlaceFree_ = PlaceFree(source, &form->zeroReads_);
    }
    return shader->zeroSampled_;
}

bool ID3D11DeviceContext::ZeroSampledLeavesTarget(GLuint program, const D3D11_RECT& bound, UINT count, UINT start) {
    State& s = *state_;
    const ID3D11PixelShader* form = s.pixelShader;
    if (!form->zeroPlaceFree_) return false;
    // The blend adds nothing of a source of alpha 0 (its factor on the colour is that alpha or 0;
    // on the alpha, any finite factor times 0) and keeps all of the destination.
    const D3D11_BLEND_DESC& blend = s.blend ? s.blend->desc_ : kDefaultBlend;
    const D3D11_RENDER_TARGET_BLEND_DESC& b = blend.RenderTarget[0];
    const auto takesAlpha = [](D3D11_BLEND f) {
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
    const DXGI_FORMAT format = view->texture_->desc_.Format;
    if (format != DXGI_FORMAT_R8G8B8A8_UNORM && format != DXGI_FORMAT_B8G8R8A8_UNORM) return false;
    const D3D11_DEPTH_STENCIL_DESC& d = s.depthStencil ? s.depthStencil->desc_ : kDefaultDepthStencil;
    if (s.depth && ((d.DepthEnable && d.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL) || (d.StencilEnable && d.StencilWriteMask)))
        return false;
    // Every input the form reads is a vertex input passed on unchanged and equal on every vertex.
    const std::vector<uint8_t>& vertices = s.vertexBuffer->shadow_;
    const size_t first = s.VertexByte(start);
    if (vertices.empty() || first + size_t(count) * s.stride > vertices.size()) return false;
    ContentKey& key = s.drawKey;
    key.Clear();
    key.Add(s.vertexShader->id_, form->id_);
    for (const std::string& read : form->zeroReads_) {
        const auto& passed = s.vertexShader->passed_;
        const auto pass = std::find_if(passed.begin(), passed.end(), [&](const auto& p) { return p.first == read; });
        if (pass == passed.end()) return false;
        const auto& inputs = s.vertexShader->inputs_;
        const auto input = std::find_if(inputs.begin(), inputs.end(), [&](const ShaderInput& in) { return in.name == pass->second; });
        const auto& attributes = s.layout->attributes_;
        const auto attribute = std::find_if(attributes.begin(), attributes.end(),
                                            [&](const auto& a) { return input != inputs.end() && a.location == input->location; });
        AttributeFormat f;
        if (attribute == attributes.end() || !AttributeFormat_Find(attribute->format, &f)) return false;
        const size_t size = size_t(f.components) * (f.type == GL_FLOAT ? 4 : 1);
        if (attribute->offset + size > s.stride) return false;
        const uint8_t* at = vertices.data() + first + attribute->offset;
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
    if (const auto found = s.zeroSampledLeaves.find(name); found != s.zeroSampledLeaves.end()) return found->second;

    // The form's one colour, from the pixel at the middle of the draw's bound moved onto a
    // one-pixel float target; a pixel the draw does not reach keeps a value no shader writes in
    // practice, and then nothing is left out.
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
    probe.viewport.TopLeftX -= float((bound.left + bound.right) / 2);
    probe.viewport.TopLeftY -= float((bound.top + bound.bottom) / 2);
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
    const bool leaves = std::all_of(colour, colour + 4, [](float c) { return std::isfinite(c) && c != kUnreached; }) &&
                        colour[3] <= 0;
    constexpr size_t kMaxKept = 256;
    if (s.zeroSampledLeaves.size() >= kMaxKept) s.zeroSampledLeaves.clear();
    s.zeroSampledLeaves.emplace(name, leaves);
    return leaves;
}

void DisplayDevice_SetZeroSampling(bool on) { s_zeroSampling = on; }

}  // namespace platform

#include "platform/displaydevice/ContentIds.h"
#include "platform/displaydevice/ContextState.h"

#include <algorithm>

// A software rasteriser shades every pass of a frame again even when the frame shows what the last
// one did. Naming what each texture holds lets a pass that would write exactly what its target
// already holds be left out: a clear followed by one draw whose inputs (shaders, states, vertices,
// constants and the names of the textures it samples) all match the history of the target's pixels.
namespace platform {

uint64_t ID3D11DeviceContext::DrawnContent(uint64_t before, const D3D11_RECT& bound, bool rasterised, UINT count,
                                           UINT start) {
    State& s = *state_;
    ContentKey& key = s.drawKey;
    key.Clear();
    // What a buffer holds from `from` for `size` bytes: its CPU copy's bytes, or its name.
    const auto addBuffer = [&key](const ID3D11Buffer* buffer, size_t from, size_t size) {
        if (!buffer) {
            key.Add(uint64_t{0});
        } else if (!buffer->shadow_.empty()) {
            from = std::min(from, buffer->shadow_.size());
            key.Add(Content_OfBytes(buffer->shadow_.data() + from, std::min(size, buffer->shadow_.size() - from)));
        } else {
            key.Add(buffer->content_, uint64_t(from), uint64_t(size));
        }
    };
    key.Add(s.vertexShader->id_, s.pixelShader->id_, bound, uint32_t(rasterised), s.topology, count, s.stride);
    const D3D11_RENDER_TARGET_BLEND_DESC& b = (s.blend ? s.blend->desc_ : kDefaultBlend).RenderTarget[0];
    key.Add(b.BlendEnable, b.SrcBlend, b.DestBlend, b.BlendOp, b.SrcBlendAlpha, b.DestBlendAlpha, b.BlendOpAlpha,
            b.RenderTargetWriteMask, s.blendFactor);
    const D3D11_RASTERIZER_DESC& r = s.rasterizer ? s.rasterizer->desc_ : kDefaultRasterizer;
    key.Add(r, s.viewport.TopLeftX, s.viewport.TopLeftY, s.viewport.Width, s.viewport.Height, s.viewport.MinDepth,
            s.viewport.MaxDepth);
    for (const auto& attribute : s.layout->attributes_) key.Add(attribute.location, attribute.format, attribute.offset);
    // The vertices read, wherever in the buffer they are: a batch appends each frame's further on.
    addBuffer(s.vertexBuffer, s.VertexByte(start), size_t(count) * s.stride);
    for (const auto* stage : {&s.vertexConstants, &s.pixelConstants})
        for (const ID3D11Buffer* constants : *stage) addBuffer(constants, 0, constants ? constants->desc_.ByteWidth : 0);
    for (UINT i = 0; i < kTextureSlots; ++i) {
        const ID3D11ShaderResourceView* view = s.textures[i];
        const ID3D11SamplerState* sampler = s.samplers[i];
        if (!view && !sampler) continue;
        key.Add(i, view ? view->texture_->content_ : 0, view ? view->texture_->target_ : 0);
        if (sampler) key.Add(sampler->desc_);
    }
    return key.After(before);
}

ID3D11Texture2D* ID3D11DeviceContext::FollowedTarget() const {
    const State& s = *state_;
    ID3D11RenderTargetView* view = s.targets[0];
    const bool single = std::none_of(s.targets.begin() + 1, s.targets.end(), [](auto* t) { return t; });
    // A depth buffer neither tested nor written takes no part in the draw.
    const D3D11_DEPTH_STENCIL_DESC& d = s.depthStencil ? s.depthStencil->desc_ : kDefaultDepthStencil;
    const bool depth = s.depth && (d.DepthEnable || d.StencilEnable);
    return view && single && !depth && Deferrable(view->texture_, view->mip_) ? view->texture_ : nullptr;
}

void ID3D11DeviceContext::FollowContent(const D3D11_RECT& bound, bool rasterised, UINT count, UINT start) {
    State& s = *state_;
    if (ID3D11Texture2D* target = FollowedTarget()) {
        target->content_ = DrawnContent(target->content_, bound, rasterised, count, start);
        return;
    }
    // What any other draw leaves is new.
    for (ID3D11RenderTargetView* view : s.targets)
        if (view) view->texture_->content_ = Content_Fresh();
    if (s.depth) s.depth->texture_->content_ = Content_Fresh();
}

}  // namespace platform

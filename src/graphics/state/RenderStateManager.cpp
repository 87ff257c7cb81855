#include "graphics/state/RenderStateManager.h"

#include "graphics/device/DeviceStateBlock.h"
#include "graphics/device/StateManager.h"

#include <cstring>

RenderStateManager g_RenderStates;
bool GR_CullPlanesDirty = false;
bool GR_ViewDirty = false;

namespace {

constexpr uint32_t FloatBits(float value) {
    return __builtin_bit_cast(uint32_t, value);
}

constexpr uint32_t kDefaultRender[kRenderStates] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4, 0, 5, 1, 0, 0, 0, 1, FloatBits(0.0f), FloatBits(1.0f),
    0, 0, 0, 0, 3, 15, 0, 1, 1, 1, 8, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 5, 6,
};
constexpr uint32_t kDefaultSampler[kSamplerKinds] = {
    1, 1, 1, 1, 1, FloatBits(0.0f), FloatBits(16.0f), FloatBits(0.0f), 16, 2,
};

void SendSampler(int32_t index, uint32_t value) {
    GR_D3D_Set_Sampler_State(index / kSamplerKinds, index % kSamplerKinds, int32_t(value));
}

}  // namespace

void RenderStateManager::SetDefaults() {
    std::memcpy(wantRender, kDefaultRender, sizeof wantRender);
    std::memcpy(sentRender, kDefaultRender, sizeof sentRender);
    for (int stage = 0; stage < kTextureStages; ++stage) {
        std::memcpy(wantSampler + stage * kSamplerKinds, kDefaultSampler, sizeof kDefaultSampler);
        std::memcpy(sentSampler + stage * kSamplerKinds, kDefaultSampler, sizeof kDefaultSampler);
        textures[stage] = nullptr;
    }
    renderDirty = samplerDirty[0] = samplerDirty[1] = anyDirty = 0;
}

void RenderStateManager::RefreshAnyDirty() {
    anyDirty = renderDirty | ((samplerDirty[0] | samplerDirty[1]) ? 1 : 0);
}

void RenderStateManager::SetRenderState(int32_t state, uint32_t value) {
    if (state < 0 || state >= kRenderStates) return;
    wantRender[state] = value;
    const uint64_t bit = uint64_t(1) << state;
    renderDirty = value != sentRender[state] ? renderDirty | bit : renderDirty & ~bit;
    RefreshAnyDirty();
}

void RenderStateManager::SetSamplerState(int32_t stage, int32_t kind, uint32_t value) {
    if (stage < 0 || stage >= kTextureStages || kind < 0 || kind >= kSamplerKinds) return;
    const int32_t index = stage * kSamplerKinds + kind;
    wantSampler[index] = value;
    const uint64_t bit = uint64_t(1) << (index % 64);
    uint64_t& word = samplerDirty[index / 64];
    word = value != sentSampler[index] ? word | bit : word & ~bit;
    RefreshAnyDirty();
}

uint32_t RenderStateManager::GetRenderState(int32_t state) const {
    return state >= 0 && state < kRenderStates ? wantRender[state] : 0;
}

uint32_t RenderStateManager::GetSamplerState(int32_t stage, int32_t kind) const {
    if (stage < 0 || stage >= kTextureStages || kind < 0 || kind >= kSamplerKinds) return 0;
    return wantSampler[stage * kSamplerKinds + kind];
}

void RenderStateManager::Flush() {
    if (!anyDirty) return;
    for (int32_t state = 0; state < kRenderStates; ++state) {
        if (!(renderDirty & (uint64_t(1) << state))) continue;
        GR_D3D_Set_Render_State(state, int32_t(wantRender[state]));
        sentRender[state] = wantRender[state];
    }
    for (int32_t index = 0; index < kSamplerStates; ++index) {
        if (!(samplerDirty[index / 64] & (uint64_t(1) << (index % 64)))) continue;
        SendSampler(index, wantSampler[index]);
        sentSampler[index] = wantSampler[index];
    }
    renderDirty = samplerDirty[0] = samplerDirty[1] = anyDirty = 0;
}

void RenderStateManager::ApplyAll() {
    for (int32_t state = 0; state < kRenderStates; ++state) GR_D3D_Set_Render_State(state, int32_t(wantRender[state]));
    for (int32_t index = 0; index < kSamplerStates; ++index) SendSampler(index, wantSampler[index]);
    std::memcpy(sentRender, wantRender, sizeof sentRender);
    std::memcpy(sentSampler, wantSampler, sizeof sentSampler);
    renderDirty = samplerDirty[0] = samplerDirty[1] = anyDirty = 0;
}

void GR_Set_View_Dirty() { GR_ViewDirty = true; }

void GR_Set_Blend_Mode(int32_t mode) {
    struct Pair {
        uint32_t source, destination;
    };
    // Normal, add, max, subtract.
    static constexpr Pair kModes[] = {{5, 6}, {5, 2}, {5, 4}, {1, 4}};
    const Pair pair = mode >= 0 && mode < 4 ? kModes[mode] : kModes[0];
    g_RenderStates.SetRenderState(6, pair.source);
    g_RenderStates.SetRenderState(7, pair.destination);
    g_RenderStates.SetRenderState(34, pair.source);
    g_RenderStates.SetRenderState(35, pair.destination);
}

void GR_Set_Lighting(bool enable) { g_RenderStates.SetRenderState(21, enable ? 1 : 0); }

void GR_Set_Tex_Filter_All(bool linear) {
    for (int32_t stage = 0; stage < kTextureStages; ++stage) {
        g_RenderStates.SetSamplerState(stage, 0, linear ? 1 : 0);
        g_RenderStates.SetSamplerState(stage, 1, linear ? 1 : 0);
    }
}

bool GR_Get_Tex_Filter() { return g_RenderStates.GetSamplerState(0, 0) == 1; }

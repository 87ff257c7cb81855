#pragma once

#include <cstdint>

struct DeviceTexture;

// The pipeline state drawing code wants: 36 render states, 10 sampler states for each of 8 texture
// stages and the texture of each stage. Each state keeps the value wanted now and the value last
// sent to the device; nothing is sent when a state is set. The vertex batch sees `anyDirty`, draws
// what it holds with the old state and then has the changes sent, so every batch is drawn with the
// state in force when its vertices were added. Main thread only.

inline constexpr int kRenderStates = 36;
inline constexpr int kSamplerKinds = 10;
inline constexpr int kTextureStages = 8;
inline constexpr int kSamplerStates = kSamplerKinds * kTextureStages;

struct RenderStateManager {
    uint64_t renderDirty;
    uint64_t samplerDirty[2];  // bit stage * 10 + kind
    uint32_t sentRender[kRenderStates];
    uint32_t sentSampler[kSamplerStates];
    DeviceTexture* textures[kTextureStages];  // not owned
    uint32_t wantRender[kRenderStates];
    uint32_t wantSampler[kSamplerStates];
    // renderDirty, or 1 when only a sampler state is dirty: non-zero means flush before adding.
    uint64_t anyDirty;

    RenderStateManager() { SetDefaults(); }
    // Wanted and sent values become the defaults; nothing is dirty.
    void SetDefaults();
    // Out-of-range indices are ignored. A state is dirty exactly while its wanted value differs
    // from the one sent.
    void SetRenderState(int32_t state, uint32_t value);
    void SetSamplerState(int32_t stage, int32_t kind, uint32_t value);
    uint32_t GetRenderState(int32_t state) const;
    uint32_t GetSamplerState(int32_t stage, int32_t kind) const;
    // Sends each dirty state to the device block and records it as sent.
    void Flush();
    // Sends every state, dirty or not.
    void ApplyAll();

private:
    void RefreshAnyDirty();
};

// One owner for the process.
extern RenderStateManager g_RenderStates;

// Raised when the view or projection changed, so that the cached clip planes are rebuilt.
extern bool GR_CullPlanesDirty;
// Raised when a view rectangle, port, angle or matrix changed; the drawing code rebuilds its views
// and matrices from the room before it next draws, and lowers it.
extern bool GR_ViewDirty;
void GR_Set_View_Dirty();

// Render-state setters of the drawing code: blend mode 0 normal, 1 add, 2 max, 3 subtract (any
// other as normal), lighting, and linear filtering on every stage.
void GR_Set_Blend_Mode(int32_t mode);
void GR_Set_Lighting(bool enable);
void GR_Set_Tex_Filter_All(bool linear);
bool GR_Get_Tex_Filter();

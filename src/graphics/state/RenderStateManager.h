#pragma once

#include <cstdint>

class IBuffer;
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
// Entries the GPU state stack counts; one more slot takes the copy of an overflowing push.
inline constexpr int kGpuStateStackDepth = 31;

// One whole snapshot of the wanted state.
struct GpuStateEntry {
    uint32_t render[kRenderStates];
    uint32_t sampler[kSamplerStates];
    DeviceTexture* textures[kTextureStages];
};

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
    GpuStateEntry stack[kGpuStateStackDepth + 1];
    int32_t depth;

    RenderStateManager() { SetDefaults(); }
    // Wanted and sent values become the defaults and everything is marked dirty, so the next flush
    // sends every state. The stack is left as it is.
    void SetDefaults();
    // Out-of-range indices are ignored. A state is dirty exactly while its wanted value differs
    // from the one sent.
    void SetRenderState(int32_t state, uint32_t value);
    void SetSamplerState(int32_t stage, int32_t kind, uint32_t value);
    uint32_t GetRenderState(int32_t state) const;
    uint32_t GetSamplerState(int32_t stage, int32_t kind) const;
    // The value last sent to the device; 0 for an out-of-range index.
    uint32_t GetDeviceSamplerState(int32_t stage, int32_t kind) const;
    // Records the texture of a stage 0..7 (others ignored); the device binding is the caller's.
    void SetTexture(int32_t stage, DeviceTexture* texture);
    // Clears every record of a texture about to be destroyed, on the stages and in pushed entries,
    // so that no pop can bind a freed texture.
    void ForgetTexture(const DeviceTexture* texture);
    // Sends each dirty state to the device block and records it as sent.
    void Flush();
    // Sends every state, dirty or not.
    void ApplyAll();

    // Saves the wanted state. Past 31 entries it prints a console line and the depth stays.
    void PushState();
    // Restores the top entry (on an empty stack, with a console line, the bottom slot). Wanted
    // values change by the setters' rule. With restoreTextures the pending batch is drawn first
    // and the saved stage textures are bound again; without, the stage textures stay.
    void PopState(bool restoreTextures);
    // Render state `index` as saved in the top entry; 0 with a console line when nothing is pushed.
    uint32_t PeekPrevState(int32_t index) const;
    // Writes the wanted render states 1..35 as 32-bit words; returns 35.
    int32_t WriteRenderStates(IBuffer* buffer) const;

private:
    void RefreshAnyDirty();
};

// One owner for the process.
extern RenderStateManager g_RenderStates;

// Where flushed states go: the device state block's setters, or a recorder under test.
struct RenderStateSink {
    void (*render)(int32_t state, int32_t value);
    void (*sampler)(int32_t stage, int32_t kind, int32_t value);
};
extern RenderStateSink g_RenderStateSink;

// Raised when the view or projection changed, so that the cached clip planes are rebuilt.
extern bool GR_CullPlanesDirty;
// The six clip planes (left, right, top, bottom, near, far; {a, b, c, d}, normalised) of the
// current view and projection, rebuilt only after a matrix change. Inside: ax + by + cz + d >= 0.
const float* GR_Get_Cull_Planes();

// The z that sprite, primitive, text and tile drawing give their vertices; within +-16000.
extern float GR_Depth;
// Clamped to [-16000, 16000]; NaN passes unchanged.
float Graphics_ClampDepth(float depth);
void Graphics_SetDrawDepth(float depth);

// The device-side lights the built-in lit shader reads. Colours are engine colour words (red in
// the low byte); an index above 7 is ignored by the two define functions.
void GR_D3D_Light_Define_Direction(int32_t index, float x, float y, float z, uint32_t colour);
void GR_D3D_Light_Define_Point(int32_t index, float x, float y, float z, float range, uint32_t colour);
void GR_D3D_Light_Enable(int32_t index, uint8_t enabled);
void GR_D3D_Light_Define_Ambient(uint32_t colour);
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

/*
 * Keeps the wanted pipeline state beside the values last sent and sends the difference on request.
 * Setters write the wanted value and its dirty bit; Flush walks the bits, hands the words to the
 * sink and copies them to the sent side. Push and pop copy snapshots and restore states through
 * the same setters. Beside that it keeps cached clip planes, the draw depth and device lights,
 * whose changes raise a flag on the device state block.
 */
#include "graphics/state/RenderStateManager.h"

#include "data/buffers/IBuffer.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceStateBlock.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/device/StateManager.h"
#include "runtime/diagnostics/Console.h"

#include <cstring>

// The constructor sets the defaults but not depth; static storage is zeroed first, so the stack
// starts empty.
RenderStateManager g_RenderStates;
// Raised at start so that the first read builds the planes.
bool GR_CullPlanesDirty = true;
bool GR_ViewDirty = false;
float GR_Depth = 0.0f;
// Flush and ApplyAll call both pointers without a null check, so a replacement sink must fill
// both.
RenderStateSink g_RenderStateSink{GR_D3D_Set_Render_State, GR_D3D_Set_Sampler_State};

namespace {

constexpr uint32_t FloatBits(float value) {
    return __builtin_bit_cast(uint32_t, value);
}

// Indexed by state number. States 17 and 18 are floats stored as their bits, because every state
// travels as a 32-bit word.
constexpr uint32_t kDefaultRender[kRenderStates] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4, 0, 5, 1, 0, 0, 0, 1, FloatBits(0.0f), FloatBits(1.0f),
    0, 0, 0, 0, 3, 15, 0, 1, 1, 1, 8, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 5, 6,
};
constexpr uint32_t kDefaultSampler[kSamplerKinds] = {
    1, 1, 1, 1, 1, FloatBits(0.0f), FloatBits(16.0f), FloatBits(0.0f), 16, 2,
};

// Undoes index = stage * 10 + kind: index 65 goes out as stage 6, kind 5.
void SendSampler(int32_t index, uint32_t value) {
    g_RenderStateSink.sampler(index / kSamplerKinds, index % kSamplerKinds, int32_t(value));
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
    // Wanted and sent are equal here, so the bits must be raised by hand for a flush to send
    // anything. Bits past the last state are set too; Flush never tests them and clears the words
    // whole.
    renderDirty = samplerDirty[0] = samplerDirty[1] = ~uint64_t(0);
    RefreshAnyDirty();
}

void RenderStateManager::RefreshAnyDirty() {
    anyDirty = renderDirty | ((samplerDirty[0] | samplerDirty[1]) ? 1 : 0);
}

void RenderStateManager::SetRenderState(int32_t state, uint32_t value) {
    if (state < 0 || state >= kRenderStates) return;
    wantRender[state] = value;
    const uint64_t bit = uint64_t(1) << state;
    // Going back to the sent value clears the bit: with 4 sent for state 9, setting 8 and then 4
    // before a flush sends nothing.
    renderDirty = value != sentRender[state] ? renderDirty | bit : renderDirty & ~bit;
    RefreshAnyDirty();
}

void RenderStateManager::SetSamplerState(int32_t stage, int32_t kind, uint32_t value) {
    if (stage < 0 || stage >= kTextureStages || kind < 0 || kind >= kSamplerKinds) return;
    const int32_t index = stage * kSamplerKinds + kind;
    wantSampler[index] = value;
    // The 80 sampler bits need two words: stage 6, kind 5 is index 65, bit 1 of samplerDirty[1].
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

uint32_t RenderStateManager::GetDeviceSamplerState(int32_t stage, int32_t kind) const {
    if (stage < 0 || stage >= kTextureStages || kind < 0 || kind >= kSamplerKinds) return 0;
    return sentSampler[stage * kSamplerKinds + kind];
}

void RenderStateManager::SetTexture(int32_t stage, DeviceTexture* texture) {
    if (uint32_t(stage) < uint32_t(kTextureStages)) textures[stage] = texture;
}

void RenderStateManager::ForgetTexture(const DeviceTexture* texture) {
    if (!texture) return;
    auto forget = [texture](DeviceTexture* (&slots)[kTextureStages]) {
        for (DeviceTexture*& slot : slots)
            if (slot == texture) slot = nullptr;
    };
    forget(textures);
    for (int32_t entry = 0; entry < depth; ++entry) forget(stack[entry].textures);
}

void RenderStateManager::PushState() {
    // The copy comes before the depth check: at depth 31 it lands in the spare slot 31, still
    // inside the array, and depth stays, so the next pop restores slot 30.
    GpuStateEntry& entry = stack[depth];
    std::memcpy(entry.render, wantRender, sizeof entry.render);
    std::memcpy(entry.sampler, wantSampler, sizeof entry.sampler);
    std::memcpy(entry.textures, textures, sizeof entry.textures);
    if (depth >= kGpuStateStackDepth) {
        g_DebugConsole->Output("GPU state stack has run out of space\n");
        return;
    }
    ++depth;
}

void RenderStateManager::PopState(bool restoreTextures) {
    if (depth < 1) {
        g_DebugConsole->Output("Attempting to drop below bottom of GPU state stack\n");
        depth = 0;
    } else {
        --depth;
    }
    const GpuStateEntry& entry = stack[depth];
    // Going through the setters keeps the dirty bits right: a value equal to the one sent raises
    // none.
    for (int32_t state = 0; state < kRenderStates; ++state) SetRenderState(state, entry.render[state]);
    for (int32_t index = 0; index < kSamplerStates; ++index)
        SetSamplerState(index / kSamplerKinds, index % kSamplerKinds, entry.sampler[index]);
    if (!restoreTextures) return;
    // Textures have no dirty bits to delay them, so vertices already batched must be drawn before
    // the bindings change.
    GR_VertexBuilder_Flush();
    for (int32_t stage = 0; stage < kTextureStages; ++stage) GR_D3D_Set_Texture(stage, entry.textures[stage]);
}

uint32_t RenderStateManager::PeekPrevState(int32_t index) const {
    if (depth < 1) {
        g_DebugConsole->Output("RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
        return 0;
    }
    if (index < 0 || index >= kRenderStates) return 0;
    return stack[depth - 1].render[index];
}

int32_t RenderStateManager::WriteRenderStates(IBuffer* buffer) const {
    buffer->WriteBytes(wantRender + 1, sizeof(uint32_t), kRenderStates - 1);
    return kRenderStates - 1;
}

void RenderStateManager::Flush() {
    if (!anyDirty) return;
    // The sink must not call the setters: a bit raised for a state already passed would be wiped
    // by the clear at the end, leaving that wanted value unsent.
    for (int32_t state = 0; state < kRenderStates; ++state) {
        if (!(renderDirty & (uint64_t(1) << state))) continue;
        g_RenderStateSink.render(state, int32_t(wantRender[state]));
        sentRender[state] = wantRender[state];
    }
    for (int32_t index = 0; index < kSamplerStates; ++index) {
        if (!(samplerDirty[index / 64] & (uint64_t(1) << (index % 64)))) continue;
        SendSampler(index, wantSampler[index]);
        sentSampler[index] = wantSampler[index];
    }
    renderDirty = samplerDirty[0] = samplerDirty[1] = anyDirty = 0;
}

// Ignores the dirty bits, then makes the sent copies match, so a Flush straight after sends
// nothing.
void RenderStateManager::ApplyAll() {
    for (int32_t state = 0; state < kRenderStates; ++state) g_RenderStateSink.render(state, int32_t(wantRender[state]));
    for (int32_t index = 0; index < kSamplerStates; ++index) SendSampler(index, wantSampler[index]);
    std::memcpy(sentRender, wantRender, sizeof sentRender);
    std::memcpy(sentSampler, wantSampler, sizeof sentSampler);
    renderDirty = samplerDirty[0] = samplerDirty[1] = anyDirty = 0;
}

void GR_Set_View_Dirty() { GR_ViewDirty = true; }

// Returns a pointer to one static array that the next rebuild overwrites in place; copy planes
// that must outlive a matrix change.
const float* GR_Get_Cull_Planes() {
    static float planes[6 * 4];
    if (GR_CullPlanesDirty) {
        float view[16], projection[16], product[16];
        GR_D3D_Get_Matrix(MATRIX_VIEW, view);
        GR_D3D_Get_Matrix(MATRIX_PROJECTION, projection);
        GR_Frustum_From_Matrix(planes, GR_Matrix_Product(product, view, projection));
        GR_CullPlanesDirty = false;
    }
    return planes;
}

float Graphics_ClampDepth(float depth) {
    constexpr float kLimit = 16000.0f;
    if (depth > kLimit) return kLimit;
    if (depth < -kLimit) return -kLimit;
    return depth;
}

void Graphics_SetDrawDepth(float depth) { GR_Depth = Graphics_ClampDepth(depth); }

namespace {

// The top byte is ignored and alpha is fixed at 1: 0x00FF8000 gives 0, about 0.502, 1, 1.
void StoreColour(float out[4], uint32_t colour) {
    for (int channel = 0; channel < 3; ++channel) out[channel] = float((colour >> (8 * channel)) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

// The index is not checked here; callers must keep it in 0..7. The enabled and range fields are
// left alone, so redefining a light keeps its switch.
void DefineLight(int32_t index, int32_t kind, float x, float y, float z, uint32_t colour) {
    DeviceLight& light = g_DeviceLights.lights[index];
    light.kind = kind;
    light.vector[0] = x;
    light.vector[1] = y;
    light.vector[2] = z;
    StoreColour(light.colour, colour);
    g_DeviceState.dirty |= STATE_DIRTY_LIGHTS;
}

}  // namespace

void GR_D3D_Light_Define_Direction(int32_t index, float x, float y, float z, uint32_t colour) {
    // The unsigned cast turns negative indices into large ones, so one comparison rejects both
    // ends.
    if (uint32_t(index) > 7) return;
    DefineLight(index, 0, x, y, z, colour);
}

void GR_D3D_Light_Define_Point(int32_t index, float x, float y, float z, float range, uint32_t colour) {
    if (uint32_t(index) > 7) return;
    DefineLight(index, 1, x, y, z, colour);
    g_DeviceLights.lights[index].range = range;
}

void GR_D3D_Light_Enable(int32_t index, uint8_t enabled) {
    if (uint32_t(index) > 7) return;
    g_DeviceLights.lights[index].enabled = enabled != 0;
    g_DeviceState.dirty |= STATE_DIRTY_LIGHTS;
}

void GR_D3D_Light_Define_Ambient(uint32_t colour) {
    StoreColour(g_DeviceLights.ambient, colour);
    g_DeviceState.dirty |= STATE_DIRTY_LIGHTS;
}

void GR_Set_Blend_Mode(int32_t mode) {
    struct Pair {
        uint32_t source, destination;
    };
    // Normal, add, max, subtract.
    static constexpr Pair kModes[] = {{5, 6}, {5, 2}, {5, 4}, {1, 4}};
    // The same pair goes to states 6 and 7 and to their alpha counterparts 34 and 35: mode 1
    // writes 5, 2, 5, 2. State 33 ("sepalphaenable") is not touched.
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

// Looks at kind 0 of stage 0 alone, so a change on another stage does not show.
bool GR_Get_Tex_Filter() { return g_RenderStates.GetSamplerState(0, 0) == 1; }

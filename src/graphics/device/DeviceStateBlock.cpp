/*
 * Keeps a copy of the render state in g_DeviceState and turns it into device enumeration values
 * and constant-buffer contents. Setting a state stores the number as sent and raises the dirty bit
 * of whatever is built from it; nothing here calls the device. The conversions take those stored
 * numbers, or a whole block, and return plain values. Reset and pop change many fields at once, so
 * they also rebuild the mirror fields and raise a wide set of dirty bits.
 */
#include "graphics/device/DeviceStateBlock.h"

#include <cstring>

using namespace platform;

DeviceStateRecord g_DeviceState{};

namespace {

// Colour and alpha device factors of blend numbers 1..15; 12 and 13 have none and are ZERO.
struct BlendPair {
    // Direct3D 11 rejects colour factors in the alpha half of a blend description, so SRC_COLOR is
    // paired with SRC_ALPHA there.
    D3D11_BLEND colour, alpha;
};
constexpr BlendPair kBlendFactors[] = {
    {D3D11_BLEND_ZERO, D3D11_BLEND_ZERO},
    {D3D11_BLEND_ONE, D3D11_BLEND_ONE},
    {D3D11_BLEND_SRC_COLOR, D3D11_BLEND_SRC_ALPHA},
    {D3D11_BLEND_INV_SRC_COLOR, D3D11_BLEND_INV_SRC_ALPHA},
    {D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_SRC_ALPHA},
    {D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA},
    {D3D11_BLEND_DEST_ALPHA, D3D11_BLEND_DEST_ALPHA},
    {D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_INV_DEST_ALPHA},
    {D3D11_BLEND_DEST_COLOR, D3D11_BLEND_DEST_ALPHA},
    {D3D11_BLEND_INV_DEST_COLOR, D3D11_BLEND_INV_DEST_ALPHA},
    {D3D11_BLEND_SRC_ALPHA_SAT, D3D11_BLEND_SRC_ALPHA_SAT},
    {D3D11_BLEND_ZERO, D3D11_BLEND_ZERO},
    {D3D11_BLEND_ZERO, D3D11_BLEND_ZERO},
    {D3D11_BLEND_BLEND_FACTOR, D3D11_BLEND_BLEND_FACTOR},
    {D3D11_BLEND_INV_BLEND_FACTOR, D3D11_BLEND_INV_BLEND_FACTOR},
};

const BlendPair& Blend(int32_t number) {
    // Number 5 reads entry 4, SRC_ALPHA; 0, 16 or a negative number falls back to entry 0, ZERO.
    return number >= 1 && number <= 15 ? kBlendFactors[number - 1] : kBlendFactors[0];
}

// Any nonzero value becomes 1; plain narrowing to a byte would turn 256 into 0.
uint8_t Flag(int32_t value) { return value != 0 ? 1 : 0; }

// Reinterprets the bits instead of converting the number: 0x3F800000 becomes 1.0.
float AsFloat(int32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Needed when the block changes as a whole; GR_D3D_Set_Render_State updates the mirrors itself,
// field by field.
void RefreshMirrors() {
    DeviceStateRecord& s = g_DeviceState;
    s.depthTestEnable = s.current.depthTestEnable != 0;
    s.fogEnable = s.current.fogEnable != 0;
    s.lightingEnable = s.current.lightingEnable != 0;
    s.cullMode = s.current.cullMode;
}

// Everything but the matrix and light buffers, which keep their contents across a block change.
constexpr uint32_t kAllButMatricesAndLights = 0x3ffe;

}  // namespace

D3D11_BLEND GR_D3D_Blend_Factor(int32_t number) { return Blend(number).colour; }
D3D11_BLEND GR_D3D_Blend_Factor_Alpha(int32_t number) { return Blend(number).alpha; }

// The comparison and stencil numbers are the device's own values; others fall back.
D3D11_COMPARISON_FUNC GR_D3D_Compare_Func(int32_t number) {
    // 8 is ALWAYS itself, so it takes the fallback with the same result.
    return number >= 1 && number <= 7 ? D3D11_COMPARISON_FUNC(number) : D3D11_COMPARISON_ALWAYS;
}

D3D11_STENCIL_OP GR_D3D_Stencil_Op(int32_t number) {
    // 1 is KEEP itself, so the fallback covers it too.
    return number >= 2 && number <= 8 ? D3D11_STENCIL_OP(number) : D3D11_STENCIL_OP_KEEP;
}

void GR_D3D_Set_Render_State(int32_t kind, int32_t value) {
    DeviceStateRecord& s = g_DeviceState;
    DeviceStateBlock& b = s.current;
    // Numbers are stored unchecked, so a bad blend or comparison number is only replaced when it
    // is converted. The dirty bit is raised even if the value did not change.
    switch (kind) {
    case 1:
        b.depthTestEnable = Flag(value);
        // Older data files tie depth writes to the depth test.
        if (s.modeWord <= 1) b.depthWriteEnable = Flag(value);
        s.depthTestEnable = b.depthTestEnable != 0;
        s.dirty |= STATE_DIRTY_DEPTH_STENCIL;
        break;
    case 2: b.fillMode = value; s.dirty |= STATE_DIRTY_RASTERIZER; break;
    case 4: b.depthWriteEnable = Flag(value); s.dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case 5: b.alphaTestEnable = Flag(value); s.dirty |= STATE_DIRTY_PIXEL_MATERIAL; break;
    case 6: b.sourceBlend = value; s.dirty |= STATE_DIRTY_BLEND; break;
    case 7: b.destinationBlend = value; s.dirty |= STATE_DIRTY_BLEND; break;
    case 8: b.cullMode = value; s.cullMode = value; s.dirty |= STATE_DIRTY_RASTERIZER; break;
    case 9: b.depthFunction = value; s.dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case 10: b.alphaReference = value; s.dirty |= STATE_DIRTY_PIXEL_MATERIAL; break;
    case 12: b.alphaBlendEnable = Flag(value); s.dirty |= STATE_DIRTY_BLEND; break;
    case 13:
        b.fogEnable = Flag(value);
        s.fogEnable = b.fogEnable != 0;
        s.dirty |= STATE_DIRTY_PIXEL_MATERIAL | STATE_DIRTY_VERTEX_MATERIAL;
        break;
    case 15: b.fogColour = value; s.dirty |= STATE_DIRTY_PIXEL_MATERIAL; break;
    case 17: b.fogStart = AsFloat(value); s.dirty |= STATE_DIRTY_VERTEX_MATERIAL; break;
    case 18: b.fogEnd = AsFloat(value); s.dirty |= STATE_DIRTY_VERTEX_MATERIAL; break;
    case 21:
        b.lightingEnable = Flag(value);
        s.lightingEnable = b.lightingEnable != 0;
        s.dirty |= STATE_DIRTY_VERTEX_MATERIAL;
        break;
    case 24: b.colourWriteMask = value; s.dirty |= STATE_DIRTY_BLEND; break;
    case 25: b.stencilEnable = Flag(value); s.dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case 26: b.stencilFailOp = value; s.dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case 27: b.stencilDepthFailOp = value; s.dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case 28: b.stencilPassOp = value; s.dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case 29: b.stencilFunction = value; s.dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case 30: b.stencilReference = value; s.dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case 31: b.stencilReadMask = value; s.dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case 32: b.stencilWriteMask = value; s.dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case 34: b.sourceBlendAlpha = value; s.dirty |= STATE_DIRTY_BLEND; break;
    case 35: b.destinationBlendAlpha = value; s.dirty |= STATE_DIRTY_BLEND; break;
    default: break;
    }
}

// Only lasts until the render-state manager sends every value right after.
void GR_D3D_Reset_State_Block() {
    DeviceStateRecord& s = g_DeviceState;
    DeviceStateBlock& b = s.current;
    // The mask is bits 1 to 13: blend, depth-stencil, rasterizer, eight sampler stages and both
    // material buffers. Bits 0x1 and 0x4000 stay as they were.
    s.dirty |= kAllButMatricesAndLights;
    // Blend numbers 2 and 1 are ONE and ZERO, so the source replaces the destination. Fields not
    // named here, such as fog and stencil, keep their values.
    b.sourceBlend = b.sourceBlendAlpha = 2;
    b.destinationBlend = b.destinationBlendAlpha = 1;
    b.cullMode = 0;
    b.lightingEnable = 1;
    b.alphaBlendEnable = 0;
    b.depthTestEnable = 1;
    b.fillMode = 3;
    RefreshMirrors();
}

// There is one saved copy, so a second push overwrites the first. The dirty mask is not saved with
// it.
void GR_D3D_Push_State_Block() { g_DeviceState.saved = g_DeviceState.current; }

void GR_D3D_Pop_State_Block() {
    g_DeviceState.current = g_DeviceState.saved;
    RefreshMirrors();
    // The device may have received other values since the push, so the restored ones must be sent
    // again.
    g_DeviceState.dirty |= kAllButMatricesAndLights;
}

VertexMaterialBuffer GR_D3D_Vertex_Material(const DeviceStateBlock& b) {
    // Fog from 100 to 300 gives a reciprocal range of 1 / 200 = 0.005.
    const float range = b.fogEnd - b.fogStart;
    // A fog range that is empty or reversed would divide by zero or invert the fog.
    return {b.lightingEnable, b.fogEnable, b.fogStart, range > 0 ? 1.0f / range : 1.0f};
}

PixelMaterialBuffer GR_D3D_Pixel_Material(const DeviceStateBlock& b) {
    PixelMaterialBuffer out{};
    out.fogEnable = b.fogEnable;
    // The lowest byte is the first component: 0x00FF8000 gives 0, 128 / 255 (about 0.502) and 1.
    for (int i = 0; i < 3; ++i) out.fogColour[i] = float((uint32_t(b.fogColour) >> (8 * i)) & 0xff) * (1.0f / 255.0f);
    out.alphaTestEnable = b.alphaTestEnable;
    out.alphaReference = float(b.alphaReference) / 255.0f;
    return out;
}

LightBuffer GR_D3D_Light_Buffer(const float ambient[4], const DeviceLight lights[8]) {
    // An entry no light fills points down y with a range of 1 and no colour.
    static constexpr float kUnused[8] = {0, 1, 0, 1, 0, 0, 0, 0};
    LightBuffer out{};
    std::memcpy(out.ambient, ambient, sizeof out.ambient);
    for (int i = 0; i < 8; ++i) {
        // Both arrays start with the unused entry because a light fills one of them at its own
        // index: a point light at index 2 fills point[2], and directional[2] stays unused.
        std::memcpy(out.directional[i], kUnused, sizeof kUnused);
        std::memcpy(out.point[i], kUnused, sizeof kUnused);
        const DeviceLight& light = lights[i];
        if (!light.enabled || (light.kind != 0 && light.kind != 1)) continue;
        float* entry = light.kind == 0 ? out.directional[i] : out.point[i];
        std::memcpy(entry, light.vector, 3 * sizeof(float));
        // An entry is the vector in floats 0 to 2, the range in 3 and the colour in 4 to 7.
        entry[3] = light.range;
        std::memcpy(entry + 4, light.colour, 4 * sizeof(float));
    }
    return out;
}

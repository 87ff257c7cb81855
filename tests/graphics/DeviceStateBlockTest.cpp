/*
 * Checks how numbered render states become Direct3D values, fields of the state block and the
 * contents of constant buffers. Setters write into the global device state and add bits to its
 * dirty word, which tells what has to be sent again. The tests clear that word between steps to
 * see the bits of a single call, and the fixture resets the whole state around each test. No
 * device is created.
 */
#include "graphics/device/DeviceStateBlock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace platform;

class DeviceStateBlockTest : public ::testing::Test {
protected:
    void SetUp() override { g_DeviceState = {}; }
    void TearDown() override { g_DeviceState = {}; }
};

TEST_F(DeviceStateBlockTest, NumbersBecomeTheDeviceFactorsComparisonsAndOperations) {
    struct Blend {
        int32_t number;
        D3D11_BLEND colour, alpha;
    };
    // Direct3D accepts no colour factors for alpha, so those numbers turn into their alpha
    // counterparts there. Numbers that name no factor, 0 and 16 at the ends and 12 in between,
    // become zero.
    const Blend blends[] = {{1, D3D11_BLEND_ZERO, D3D11_BLEND_ZERO},
                            {3, D3D11_BLEND_SRC_COLOR, D3D11_BLEND_SRC_ALPHA},
                            {9, D3D11_BLEND_DEST_COLOR, D3D11_BLEND_DEST_ALPHA},
                            {11, D3D11_BLEND_SRC_ALPHA_SAT, D3D11_BLEND_SRC_ALPHA_SAT},
                            {12, D3D11_BLEND_ZERO, D3D11_BLEND_ZERO},
                            {15, D3D11_BLEND_INV_BLEND_FACTOR, D3D11_BLEND_INV_BLEND_FACTOR},
                            {16, D3D11_BLEND_ZERO, D3D11_BLEND_ZERO},
                            {0, D3D11_BLEND_ZERO, D3D11_BLEND_ZERO}};
    for (const Blend& b : blends) {
        EXPECT_EQ(GR_D3D_Blend_Factor(b.number), b.colour) << b.number;
        EXPECT_EQ(GR_D3D_Blend_Factor_Alpha(b.number), b.alpha) << b.number;
    }
    EXPECT_EQ(GR_D3D_Compare_Func(1), D3D11_COMPARISON_NEVER);
    EXPECT_EQ(GR_D3D_Compare_Func(7), D3D11_COMPARISON_GREATER_EQUAL);
    EXPECT_EQ(GR_D3D_Compare_Func(8), D3D11_COMPARISON_ALWAYS);
    // Numbers out of range let everything pass the comparison; for stencil operations, as with 9
    // below, they keep the stored value.
    EXPECT_EQ(GR_D3D_Compare_Func(-1), D3D11_COMPARISON_ALWAYS);
    EXPECT_EQ(GR_D3D_Stencil_Op(1), D3D11_STENCIL_OP_KEEP);
    EXPECT_EQ(GR_D3D_Stencil_Op(4), D3D11_STENCIL_OP_INCR_SAT);
    EXPECT_EQ(GR_D3D_Stencil_Op(8), D3D11_STENCIL_OP_DECR);
    EXPECT_EQ(GR_D3D_Stencil_Op(9), D3D11_STENCIL_OP_KEEP);
}

TEST_F(DeviceStateBlockTest, RenderStatesFillTheirFieldsAndMarkWhatTheyChange) {
    // The mode word is still 0, so state 1 sets the depth write along with the test. With a mode
    // word of 2 the same state touches the test alone, and the write stays at 1 when the test goes
    // off.
    GR_D3D_Set_Render_State(1, 1);
    EXPECT_EQ(g_DeviceState.current.depthWriteEnable, 1) << "an older data file ties depth writes to the test";
    EXPECT_TRUE(g_DeviceState.depthTestEnable);
    EXPECT_EQ(g_DeviceState.dirty, uint32_t(STATE_DIRTY_DEPTH_STENCIL));
    g_DeviceState.modeWord = 2;
    GR_D3D_Set_Render_State(1, 0);
    EXPECT_EQ(g_DeviceState.current.depthWriteEnable, 1) << "a newer one keeps them apart";

    g_DeviceState.dirty = 0;
    // A switch stores 1 for the 7 it is given, and fog marks both the pixel and the vertex
    // material.
    GR_D3D_Set_Render_State(13, 7);
    EXPECT_EQ(g_DeviceState.current.fogEnable, 1);
    EXPECT_EQ(g_DeviceState.dirty, uint32_t(STATE_DIRTY_PIXEL_MATERIAL | STATE_DIRTY_VERTEX_MATERIAL));
    float start = 10;
    int32_t bits;
    // The float's bit pattern travels in the integer; passing a plain 10 would be read back as a
    // number next to zero.
    std::memcpy(&bits, &start, 4);
    GR_D3D_Set_Render_State(17, bits);
    EXPECT_EQ(g_DeviceState.current.fogStart, 10.0f) << "fog distances are floats in the value's bits";

    const DeviceStateBlock before = g_DeviceState.current;
    g_DeviceState.dirty = 0;
    // These numbers must change nothing and mark nothing, so that no needless upload follows.
    for (int32_t kind : {0, 3, 11, 14, 16, 19, 20, 22, 23, 33, 36, -1}) GR_D3D_Set_Render_State(kind, 5);
    EXPECT_EQ(std::memcmp(&before, &g_DeviceState.current, sizeof before), 0);
    EXPECT_EQ(g_DeviceState.dirty, 0u);
}

TEST_F(DeviceStateBlockTest, PopRestoresThePushedBlockAndItsMirrorsAndMarksAllButMatricesAndLights) {
    GR_D3D_Set_Render_State(21, 1);
    GR_D3D_Set_Render_State(8, 2);
    GR_D3D_Push_State_Block();
    GR_D3D_Set_Render_State(21, 0);
    GR_D3D_Set_Render_State(8, 0);
    g_DeviceState.dirty = 0;
    // Pop also restores the copies kept outside the block, such as lightingEnable and cullMode,
    // which would otherwise disagree with it. The mask 0x3ffe is bits 1 to 13, so bit 0 stays
    // clear.
    GR_D3D_Pop_State_Block();
    EXPECT_TRUE(g_DeviceState.lightingEnable);
    EXPECT_EQ(g_DeviceState.cullMode, 2);
    EXPECT_EQ(g_DeviceState.dirty, 0x3ffeu);
    GR_D3D_Reset_State_Block();
    EXPECT_EQ(g_DeviceState.current.sourceBlend, 2);
    EXPECT_EQ(g_DeviceState.current.destinationBlendAlpha, 1);
    EXPECT_EQ(g_DeviceState.cullMode, 0);
}

TEST_F(DeviceStateBlockTest, ConstantBuffersFollowTheBlockAndTheLights) {
    DeviceStateBlock block{};
    // The shader gets 1 / (end - start), so 100 to 104 gives 0.25. Equal distances would divide by
    // zero and reversed ones give a negative number; both fall back to 1.
    block.fogStart = 100;
    block.fogEnd = 100;
    EXPECT_EQ(GR_D3D_Vertex_Material(block).fogReciprocalRange, 1.0f) << "an empty range";
    block.fogEnd = 50;
    EXPECT_EQ(GR_D3D_Vertex_Material(block).fogReciprocalRange, 1.0f) << "a reversed range";
    block.fogEnd = 104;
    EXPECT_EQ(GR_D3D_Vertex_Material(block).fogReciprocalRange, 0.25f);

    block.fogColour = 0x00ff8000;  // blue 255, green 128, red 0
    // The reference is a byte scaled to the range 0 to 1: 51 / 255 = 0.2.
    block.alphaReference = 51;
    const PixelMaterialBuffer pixel = GR_D3D_Pixel_Material(block);
    EXPECT_EQ(pixel.fogColour[0], 0.0f);
    EXPECT_NEAR(pixel.fogColour[1], 128 / 255.0f, 1e-6f);
    EXPECT_EQ(pixel.fogColour[2], 1.0f);
    EXPECT_NEAR(pixel.alphaReference, 0.2f, 1e-6f);

    // A light is its enabled flag, its kind (0 directional, 1 point), three vector components, one
    // more number and a colour. It fills the entry of its own index in the list of its kind; the
    // other entries keep the unused pattern.
    DeviceLight lights[8] = {};
    lights[1] = {true, 0, {0, 0, 1}, 5, {1, 0.5f, 0.25f, 1}};
    lights[2] = {false, 1, {3, 4, 5}, 6, {1, 1, 1, 1}};
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 1};
    const LightBuffer buffer = GR_D3D_Light_Buffer(ambient, lights);
    const float unused[8] = {0, 1, 0, 1, 0, 0, 0, 0};
    const float directional[8] = {0, 0, 1, 5, 1, 0.5f, 0.25f, 1};
    EXPECT_EQ(std::memcmp(buffer.directional[1], directional, sizeof directional), 0);
    EXPECT_EQ(std::memcmp(buffer.point[1], unused, sizeof unused), 0) << "a directional light fills only its own entry";
    EXPECT_EQ(std::memcmp(buffer.point[2], unused, sizeof unused), 0) << "a disabled light fills nothing";
    EXPECT_EQ(std::memcmp(buffer.directional[2], unused, sizeof unused), 0);
    EXPECT_EQ(buffer.ambient[2], 0.3f);
}

}  // namespace

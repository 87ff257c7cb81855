/*
 * Checks that render and sampler states reach the device only when they differ from what was last
 * sent, and tests neighbouring device state: stage textures, render targets, draw depth, cull
 * planes, lights and mip levels. In the fixture tests, setters change the wanted values in
 * g_RenderStates, and Flush passes the differences through g_RenderStateSink to two recorders that
 * append to s_sent. Printed messages are read back from a captured console. The code under test
 * works on process-wide globals, so whatever the fixture does not save, a test must restore or
 * reset itself.
 */
#include "graphics/state/RenderStateManager.h"

#include "data/buffers/IBuffer.h"
#include "graphics/device/DeviceStateBlock.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/device/StateManager.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both kinds of call share one list so that their relative order can be compared: {-1, 24, 7} is
// render state 24 set to 7, {5, 2, 0} is sampler kind 2 of stage 5 set to 0.
struct Sent {
    int32_t stage, kind, value;  // stage -1: a render state
    bool operator==(const Sent&) const = default;
};
std::vector<Sent> s_sent;

void RecordRender(int32_t state, int32_t value) { s_sent.push_back({-1, state, value}); }
void RecordSampler(int32_t stage, int32_t kind, int32_t value) { s_sent.push_back({stage, kind, value}); }

// Runs the process-wide manager over a recorder of what reaches the device, and captures the
// console; both are put back afterwards.
class RenderStateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copies the whole manager, stack and record of sent values included, so that after
        // TearDown it agrees again with the sink that is put back beside it.
        saved = std::make_unique<RenderStateManager>(g_RenderStates);
        savedSink = g_RenderStateSink;
        g_RenderStateSink = {RecordRender, RecordSampler};
        previousConsole = g_DebugConsole;
        g_DebugConsole = &console;
        // The defaults mark every state for sending. The Flush below empties them into the
        // recorder, which must already be installed, and s_sent is cleared only afterwards; in
        // another order a test would start with leftover calls.
        g_RenderStates.SetDefaults();
        // The stack is emptied by hand and its slots zeroed, because a pop at depth 0 still reads
        // the bottom slot.
        g_RenderStates.depth = 0;
        std::memset(g_RenderStates.stack, 0, sizeof g_RenderStates.stack);
        g_RenderStates.Flush();
        s_sent.clear();
        console.text[0] = 0;
    }
    void TearDown() override {
        g_RenderStates = *saved;
        g_RenderStateSink = savedSink;
        g_DebugConsole = previousConsole;
    }
    std::string Printed() const { return console.text; }

    std::unique_ptr<RenderStateManager> saved;
    RenderStateSink savedSink{};
    tagIConsole* previousConsole = nullptr;
    TErrStreamConsole console;
};

TEST_F(RenderStateManagerTest, OnlyStatesThatDifferFromTheSentValueAreSent) {
    RenderStateManager& m = g_RenderStates;
    m.SetRenderState(6, 5);  // its default: nothing changes
    m.SetRenderState(12, 0);
    m.SetRenderState(12, 1);  // away and back
    EXPECT_EQ(m.renderDirty, 0u);
    EXPECT_EQ(m.anyDirty, 0u);
    m.Flush();
    EXPECT_TRUE(s_sent.empty());

    // A sampler change on stage 5 goes out like one on stage 0, and alone sets anyDirty to 1.
    m.SetSamplerState(5, 2, 0);
    EXPECT_EQ(m.anyDirty, 1u);
    m.SetRenderState(24, 7);
    m.Flush();
    // The sampler was set first, yet the render state comes out first: Flush goes by kind, not by
    // the order of the calls.
    EXPECT_EQ(s_sent, (std::vector<Sent>{{-1, 24, 7}, {5, 2, 0}}));
    EXPECT_EQ(m.GetDeviceSamplerState(5, 2), 0u);
    EXPECT_EQ(m.anyDirty, 0u);

    // Out of range: read as 0, ignored when set.
    EXPECT_EQ(m.GetRenderState(36), 0u);
    EXPECT_EQ(m.GetSamplerState(8, 0), 0u);
    EXPECT_EQ(m.GetDeviceSamplerState(0, 10), 0u);
    // With ten kinds per stage laid end to end, kind 10 of stage 0 would fall on stage 1, kind 0,
    // so that is the slot to watch.
    const uint32_t before = m.GetSamplerState(1, 0);
    m.SetSamplerState(0, 10, 99);
    EXPECT_EQ(m.GetSamplerState(1, 0), before) << "index 10 of stage 0 must not reach stage 1";
    EXPECT_EQ(m.anyDirty, 0u);

    // After the defaults every state goes out, render states first, in index order.
    s_sent.clear();
    m.SetDefaults();
    m.Flush();
    // 36 render states plus 8 stages of 10 sampler kinds. The last entry is sampler 79 = 7 * 10 +
    // 9, which is stage 7, kind 9.
    ASSERT_EQ(s_sent.size(), 36u + 80u);
    EXPECT_EQ(s_sent[0], (Sent{-1, 0, 0}));
    EXPECT_EQ(s_sent[35], (Sent{-1, 35, 6}));
    EXPECT_EQ(s_sent[36 + 79], (Sent{7, 9, 2}));
}

TEST_F(RenderStateManagerTest, StackHolds31EntriesAndRestoresThemInReverse) {
    RenderStateManager& m = g_RenderStates;
    // Each push saves a different value, so a pop that restored the wrong slot would show at once.
    for (uint32_t i = 0; i < 31; ++i) {
        m.SetRenderState(10, i);
        m.SetSamplerState(3, 8, i);
        m.PushState();
    }
    EXPECT_EQ(m.depth, 31);
    EXPECT_EQ(Printed(), "");
    m.SetRenderState(10, 100);
    // The 32nd push finds the stack full. It must not overwrite the top entry either, so the peek
    // below still reads 30 and not 100.
    m.PushState();
    EXPECT_EQ(Printed(), "GPU state stack has run out of space\n");
    EXPECT_EQ(m.depth, 31);
    EXPECT_EQ(m.GetRenderState(10), 100u) << "an overflowing push changes no wanted state";
    EXPECT_EQ(m.PeekPrevState(10), 30u);
    EXPECT_EQ(m.PeekPrevState(36), 0u);

    for (int i = 30; i >= 0; --i) {
        m.PopState(false);
        EXPECT_EQ(m.GetRenderState(10), uint32_t(i));
        EXPECT_EQ(m.GetSamplerState(3, 8), uint32_t(i));
    }
    EXPECT_EQ(m.depth, 0);
    // Restored values are dirty only against what was sent: state 10 is back at its sent 0.
    EXPECT_FALSE(m.renderDirty & (uint64_t(1) << 10));

    // Drops the overflow message, so that the comparison below sees the peek's own text alone.
    console.text[0] = 0;
    EXPECT_EQ(m.PeekPrevState(10), 0u);
    EXPECT_EQ(Printed(), "RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
}

// A pop at depth 0 is not a no-op: it prints, leaves the depth at 0 and still applies slot 0. The
// result therefore depends on what that slot last held.
TEST_F(RenderStateManagerTest, PopOnAnEmptyStackAppliesTheBottomSlot) {
    RenderStateManager& m = g_RenderStates;
    // Before any push the bottom slot is all zeros: colour writes off.
    m.PopState(false);
    EXPECT_EQ(Printed(), "Attempting to drop below bottom of GPU state stack\n");
    EXPECT_EQ(m.depth, 0);
    EXPECT_EQ(m.GetRenderState(24), 0u);

    // After one push and pop (as game preparation does) it holds that pushed state.
    m.SetDefaults();
    m.PushState();
    m.PopState(false);
    // Gives the next pop something to undo: 3 goes back to the 15 that the push above left in slot
    // 0.
    m.SetRenderState(24, 3);
    m.PopState(false);
    EXPECT_EQ(m.GetRenderState(24), 15u);
}

TEST_F(RenderStateManagerTest, StageTexturesFollowTheKindOfPopAndForgetDestroyedOnes) {
    RenderStateManager& m = g_RenderStates;
    DeviceTexture* first = GR_D3D_Create_Empty_Texture(2, 2, 0, 0, SURFACE_RGBA8);
    DeviceTexture* second = GR_D3D_Create_Empty_Texture(2, 2, 0, 0, SURFACE_RGBA8);
    GR_D3D_Set_Texture(0, first);
    GR_D3D_Set_Texture(1, second);
    m.PushState();
    GR_D3D_Set_Texture(0, second);

    m.PopState(false);
    EXPECT_EQ(m.textures[0], second) << "the script pop keeps the stage textures";

    GR_D3D_Set_Texture(0, first);
    m.PushState();
    GR_D3D_Set_Texture(0, nullptr);
    m.PopState(true);
    EXPECT_EQ(m.textures[0], first) << "the restoring pop binds the saved textures";
    EXPECT_EQ(m.textures[1], second);

    // The first texture is now both bound on stage 0 and saved in slot 0. Deleting it must clear
    // both places, or the pop below would bind a dangling pointer.
    m.PushState();
    GR_D3D_Delete_Texture(first);
    EXPECT_EQ(m.textures[0], nullptr);
    EXPECT_EQ(m.stack[0].textures[0], nullptr);
    m.PopState(true);
    EXPECT_EQ(m.textures[0], nullptr) << "a texture destroyed while saved pops as no texture";
    EXPECT_EQ(m.textures[1], second);

    // Stages outside 0..7, such as -1 for a sampler the shader compiler dropped, change nothing.
    GR_D3D_Set_Texture(-1, second);
    GR_D3D_Set_Texture(8, second);
    EXPECT_EQ(m.textures[0], nullptr);
    GR_D3D_Delete_Texture(second);
    m.ForgetTexture(nullptr);
}

TEST_F(RenderStateManagerTest, ASamplerOnAStageWithoutTextureWaitsForTheBind) {
    DeviceTexture* texture = GR_D3D_Create_Empty_Texture(2, 2, 0, 0, SURFACE_RGBA8);
    const uint32_t stageBit = STATE_DIRTY_SAMPLER_0 << 3;
    g_DeviceState.dirty = 0;
    GR_D3D_Set_Sampler_State(3, 0, 0);
    EXPECT_EQ(g_DeviceState.dirty & stageBit, 0u);
    // The bind itself must raise the stage's bit, or the sampler value set while the stage was
    // empty would not be sent.
    GR_D3D_Set_Texture(3, texture);
    EXPECT_EQ(g_DeviceState.dirty & stageBit, stageBit);
    EXPECT_EQ(g_DeviceState.current.magFilter[3], 0);
    GR_D3D_Delete_Texture(texture);
    g_DeviceState = {};
}

TEST_F(RenderStateManagerTest, TheSurfaceBeingDrawnIntoIsRefusedAboveTheBaseAndEightLevelsArePushed) {
    DeviceTexture* surface = GR_D3D_Create_Empty_Texture(4, 4, 0, TEXTURE_CREATE_TARGET, SURFACE_RGBA8);
    // The fixture does not save the render targets, so this test keeps its own copy.
    const RenderTargetSet base = g_RenderTargets;
    GR_RenderTarget_Set(0, surface);
    GR_D3D_Set_Texture(2, surface);
    EXPECT_EQ(g_RenderStates.textures[2], surface) << "at the base level no check is made";
    GR_D3D_Set_Texture(2, nullptr);

    ASSERT_TRUE(GR_RenderTarget_Push());
    GR_D3D_Set_Texture(2, surface);
    EXPECT_EQ(g_RenderStates.textures[2], nullptr);
    EXPECT_EQ(Printed(), "Trying to set texture that is also bound as surface - bailing...\n");

    // While it is a target at any level it cannot be freed.
    Error_Suppress = true;
    // Cleared first, so that a true value afterwards can only come from the delete.
    Error_Happened = false;
    GR_D3D_Delete_Texture(surface);
    EXPECT_TRUE(Error_Happened);
    EXPECT_TRUE(GR_RenderTarget_Holds(surface));
    // Eight levels above the base can be saved, then pushes are refused.
    for (int level = 2; level <= 8; ++level) EXPECT_TRUE(GR_RenderTarget_Push()) << level;
    // One push was made earlier and levels 2 to 8 add seven, which makes eight; this is the ninth.
    EXPECT_FALSE(GR_RenderTarget_Push());
    // Eight pops match the eight pushes that succeeded, since the refused one added no level. Once
    // target 0 is cleared as well, no level holds the surface and the delete goes through.
    for (int level = 0; level < 8; ++level) GR_RenderTarget_Pop();
    GR_RenderTarget_Set(0, nullptr);
    Error_Happened = false;
    GR_D3D_Delete_Texture(surface);
    EXPECT_FALSE(Error_Happened);
    Error_Suppress = false;
    g_RenderTargets = base;
}

// State 0 is left out: states 1 to 35 give 35 words, or 140 bytes, and word n holds state n + 1.
TEST_F(RenderStateManagerTest, RenderStatesAreWrittenFromStateOne) {
    g_RenderStates.SetRenderState(1, 0x11223344u);
    g_RenderStates.SetRenderState(35, 9);
    IBuffer buffer(0, buffer_grow, 1);
    EXPECT_EQ(g_RenderStates.WriteRenderStates(&buffer), 35);
    ASSERT_EQ(buffer.usedSize, 140);
    uint32_t words[35];
    std::memcpy(words, buffer.data, sizeof words);
    EXPECT_EQ(words[0], 0x11223344u);
    EXPECT_EQ(words[1], 3u);
    EXPECT_EQ(words[34], 9u);
}

TEST(DrawDepthTest, DepthIsClampedAndNaNPasses) {
    const float saved = GR_Depth;
    const struct {
        float in, out;
    } cases[] = {{20000, 16000}, {-20000, -16000}, {15.5f, 15.5f}, {16000, 16000}};
    for (const auto& c : cases) {
        Graphics_SetDrawDepth(c.in);
        EXPECT_EQ(GR_Depth, c.out) << c.in;
    }
    // NaN equals nothing, itself included, so it needs isnan instead of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Graphics_ClampDepth(NAN)));
    GR_Depth = saved;
}

TEST(CullPlanesTest, OrthoPlanesAreRebuiltOnlyAfterAMatrixChange) {
    float saved[2][16];
    std::memcpy(saved, g_Matrices, sizeof saved);
    const float width = 640;
    GR_Matrix_Identity(g_Matrices[MATRIX_VIEW]);
    GR_Matrix_Build_Ortho(g_Matrices[MATRIX_PROJECTION], width, 480, 1, 32000);
    GR_CullPlanesDirty = true;
    const float* planes = GR_Get_Cull_Planes();
    EXPECT_FALSE(GR_CullPlanesDirty);
    // With an identity view, a width of 640 spans x from -320 to 320. The normals point inwards: x
    // + 320 >= 0 on the left and -x + 320 >= 0 on the right.
    const float left[4] = {1, 0, 0, width / 2}, right[4] = {-1, 0, 0, width / 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(planes[i], left[i], 1e-3f) << i;
        EXPECT_NEAR(planes[4 + i], right[i], 1e-3f) << i;
    }
    // A direct store into the table raises no flag: the cache stays.
    GR_Matrix_Build_Ortho(g_Matrices[MATRIX_PROJECTION], 100, 480, 1, 32000);
    EXPECT_NEAR(GR_Get_Cull_Planes()[3], width / 2, 1e-3f);
    GR_CullPlanesDirty = true;
    EXPECT_NEAR(GR_Get_Cull_Planes()[3], 50, 1e-3f);
    std::memcpy(g_Matrices, saved, sizeof saved);
    // The memcpy is a direct store too. Without the flag the next reader would get planes built
    // for the width of 100.
    GR_CullPlanesDirty = true;
}

TEST(DeviceLightsTest, DefinitionsStoreColoursAsFractionsAndIgnoreHighIndices) {
    const DeviceLightState saved = g_DeviceLights;
    EXPECT_EQ(g_DeviceLights.lights[0].colour[0], 1.0f);
    EXPECT_EQ(g_DeviceLights.ambient[3], 1.0f);
    g_DeviceState.dirty = 0;
    // The colour is unpacked from the lowest byte up: 0x00 gives red 0, 0x80 gives green 128 / 255
    // and 0xFF gives blue 1. Alpha is stored as 1 although the top byte is 0.
    GR_D3D_Light_Define_Point(2, 1, 2, 3, 50, 0x00FF8000u);
    EXPECT_EQ(g_DeviceState.dirty, uint32_t(STATE_DIRTY_LIGHTS));
    const DeviceLight& light = g_DeviceLights.lights[2];
    EXPECT_EQ(light.kind, 1);
    EXPECT_EQ(light.range, 50.0f);
    EXPECT_EQ(light.vector[2], 3.0f);
    EXPECT_EQ(light.colour[0], 0.0f);
    EXPECT_FLOAT_EQ(light.colour[1], 128 / 255.0f);
    EXPECT_EQ(light.colour[2], 1.0f);
    EXPECT_EQ(light.colour[3], 1.0f);
    GR_D3D_Light_Define_Direction(2, 0, 0, 1, 0xFF);
    EXPECT_EQ(light.kind, 0);
    EXPECT_EQ(light.range, 50.0f) << "a direction leaves the range";
    g_DeviceState.dirty = 0;
    GR_D3D_Light_Define_Direction(8, 0, 0, 1, 0xFF);
    GR_D3D_Light_Enable(-1, 1);
    EXPECT_EQ(g_DeviceState.dirty, 0u);
    g_DeviceLights = saved;
    g_DeviceState.dirty = 0;
}

}  // namespace

namespace {

// 300 halves through 150, 75, 37, 18, 9, 4 and 2 to 1, which is nine levels. A limit of 0 means
// none; otherwise it counts levels below the base, so 3 gives 4, while 9 would give 10 and is held
// to the nine that exist.
TEST(MipChainTest, LevelsHalveTheLongerSideAndAveragesRoundDown) {
    const struct {
        int32_t width, height, limit, levels;
    } counts[] = {{300, 200, 0, 9}, {300, 200, 3, 4}, {300, 200, 9, 9}, {1, 1, 0, 1}, {1, 2, 0, 2}};
    for (const auto& c : counts)
        EXPECT_EQ(GR_Mip_Level_Count(c.width, c.height, c.limit), c.levels) << c.width << "x" << c.height << " " << c.limit;

    // 2 x 2 blocks, per channel: (255 + 2 + 2 + 2) / 4 = 65 and (255 * 3 + 0) / 4 = 191.
    const uint32_t square[4] = {0xFF0000FFu, 0x00FF0002u, 0xFFFF0002u, 0xFFFF0002u};
    uint32_t one = 0;
    GR_Mip_Build_Level(square, 2, 2, &one);
    // 0x41 is the 65 of red and 0xBF the 191 of both blue and alpha, each of which is zero in one
    // of the four pixels; green is zero in all.
    EXPECT_EQ(one, 0xBFBF0041u);
    // A row of one pixel's height halves by pairs: 3 x 1 gives one pixel from the first pair.
    const uint32_t row[3] = {0x00000003u, 0x00000000u, 0x000000FFu};
    GR_Mip_Build_Level(row, 3, 1, &one);
    // The low bytes 3 and 0 average to 1, rounded down. The third pixel has no partner, so its
    // 0xFF is dropped.
    EXPECT_EQ(one, 0x00000001u);
}

}  // namespace

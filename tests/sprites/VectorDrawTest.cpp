/*
 * Draws small vector sprites through DrawVector and DrawVectorTiled without a display and checks
 * the vertices and render states that come out. The fixture swaps the global matrices, viewport
 * and render-state sink for its own and puts them back afterwards, so a test sees a fixed scale
 * and its own record of sent states. A test loads a payload into sprite_, draws it and takes the
 * captured batches. Taking them also sends the states restored at the end of the draw, so the clip
 * tests count triangles before they read SentValues. Tests that draw twice clear the capture in
 * between.
 */
#include "VectorFixtures.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/ReportCapture.h"
#include "sprites/Sprite.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vectorfixture;

// Kept at file level because the sink's functions are given no test object to write to; SetUp
// empties it so that a test sees its own changes alone.
std::vector<std::pair<int32_t, int32_t>> s_sent;
void RecordRender(int32_t state, int32_t value) { s_sent.emplace_back(state, value); }
// Sampler changes are not recorded; the first clip test reads the sampler states back from
// g_RenderStates instead.
void IgnoreSampler(int32_t, int32_t, int32_t) {}

// The sequence of values sent for one render state.
std::vector<int32_t> SentValues(int32_t state) {
    std::vector<int32_t> values;
    for (auto [s, v] : s_sent)
        if (s == state) values.push_back(v);
    return values;
}

// Vector sprites drawn with identity matrices into a 200 x 200 viewport, so a room unit is 100
// screen pixels; no display is needed, the batch capture sees the vertices.
class VectorDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(savedMatrices_, g_Matrices, sizeof savedMatrices_);
        for (int m = MATRIX_VIEW; m <= MATRIX_WORLD_VIEW_PROJECTION; ++m) GR_Matrix_Identity(g_Matrices[m]);
        savedViewport_ = g_Viewport;
        // Coordinates -1 to 1 fill the 200 pixels, hence 200 / 2 = 100 pixels per unit, the factor
        // the fringe test multiplies by.
        g_Viewport = {0, 0, 200, 200};
        page_ = GR_Texture_Create_Empty(64, 32, false, false, SURFACE_RGBA8);
        // The image starts at (16, 8) on a 64 x 32 page, which gives the coordinates the texture
        // tests expect: u = 16 / 64 = 0.25 and v = 8 / 32 = 0.25.
        const TexturePageEntry entry{16, 8, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page_)};
        std::memcpy(record_, &entry, sizeof entry);
        // Flushed before the sink is swapped, so that vertices left pending by earlier code do not
        // put state changes into the record.
        GR_VertexBuilder_Flush();
        savedSink_ = g_RenderStateSink;
        g_RenderStateSink = {RecordRender, IgnoreSampler};
        s_sent.clear();
    }
    // Also resets the anti-aliasing settings, which tests change and leave set; other tests count
    // on finding anti-aliasing off.
    void TearDown() override {
        capture_.Clear();
        g_RenderStateSink = savedSink_;
        g_DrawState.swfAntiAliasing = false;
        g_DrawState.swfAntiAliasLevel = 1;
        sprite_.pageEntries.clear();  // the record is the test's
        sprite_.Clear();
        GR_Texture_Free_All();
        std::memcpy(g_Matrices, savedMatrices_, sizeof savedMatrices_);
        g_Viewport = savedViewport_;
    }

    void Load(const VectorPayloadDef& payload, bool withPage = false) {
        if (withPage) sprite_.pageEntries = {record_};
        const std::vector<uint8_t> bytes = VectorPayloadBytes(payload);
        // A failed ASSERT_TRUE returns from this helper, not from the test that called it. The
        // type is set by hand because no sprite record supplied one.
        ASSERT_TRUE(sprite_.LoadVectorData(bytes.data(), bytes.size(), 0, 0));
        sprite_.type = SPRITE_TYPE_VECTOR;
    }
    void Draw(float scale = 1) { sprite_.DrawVector(0, 0, 0, 0, 0, scale, scale, 0, 0xFFFFFF, 1); }
    int32_t Triangles() {
        int32_t vertices = 0;
        for (const CapturedBatch& batch : capture_.Take()) vertices += batch.count;
        capture_.Clear();
        return vertices / 3;
    }

    CSprite sprite_;
    int32_t page_ = -1;
    // pageEntries holds the address of these bytes, so they must stay in place for as long as the
    // sprite may draw from them.
    uint8_t record_[TEXTURE_PAGE_ENTRY_BYTES] = {};
    BatchCapture capture_;
    float savedMatrices_[5][16];
    DeviceViewport savedViewport_{};
    RenderStateSink savedSink_{};
};

// The clip at depth 2 reaches to depth 5, so the objects at 3 and 4 are drawn inside it and those
// at 6 and 7 after it has been undone.
TEST_F(VectorDrawTest, AClipMasksTheObjectsUpToItsDepthAndLeavesEveryStateAsItWas) {
    Load(ClippedScene(), true);
    // Read before the draw, so the comparison holds for whatever states were in force and does not
    // depend on fixed defaults.
    uint32_t render[kRenderStates], sampler[2];
    for (int32_t s = 0; s < kRenderStates; ++s) render[s] = g_RenderStates.GetRenderState(s);
    for (int32_t k = 0; k < 2; ++k) sampler[k] = g_RenderStates.GetSamplerState(0, 2 + k);
    Draw();
    // The clip twice (in and out of the stencil), then the objects at 3, 4, 6 and 7: two triangles each.
    EXPECT_EQ(Triangles(), 12);
    EXPECT_EQ(SentValues(30), (std::vector<int32_t>{1, 0})) << "inside the one clip, then back";
    EXPECT_EQ(SentValues(25), (std::vector<int32_t>{1, 0})) << "stencil test on for the clipped objects only";
    // Each of the clip's two passes sends 0 and then the earlier value, so the pair appears twice.
    EXPECT_EQ(SentValues(24), (std::vector<int32_t>{0, int32_t(render[24]), 0, int32_t(render[24])}))
        << "the clip writes no colour, going in and coming out";
    for (int32_t s = 0; s < kRenderStates; ++s) EXPECT_EQ(g_RenderStates.GetRenderState(s), render[s]) << s;
    for (int32_t k = 0; k < 2; ++k) EXPECT_EQ(g_RenderStates.GetSamplerState(0, 2 + k), sampler[k]) << k;
}

TEST_F(VectorDrawTest, NestedClipsDrawInsideBothAndUndoToTheOuterOne) {
    const VectorShapeDef square = SquareShape(1, Solid(0xFFFFFFFF), 0, 0, 400);
    // The outer clip covers depths up to 10 and the inner one up to 4: the object at 3 lies inside
    // both, the one at 5 inside the outer alone. No object lies past 10, so the outer clip is
    // undone by the end of the frame. State 30 follows the number of clips in force.
    Load(OneFrame(8, {square}, {Object(0, 1, 10), Object(0, 2, 4), Object(0, 3), Object(0, 5)}));
    Draw();
    // Inner clip twice, outer clip twice, the two objects; taking them sends the restored states.
    EXPECT_EQ(Triangles(), 12);
    EXPECT_EQ(SentValues(30), (std::vector<int32_t>{1, 2, 1, 0}));
}

TEST_F(VectorDrawTest, FringesKeepTheirScreenWidthAndFollowTheSettings) {
    Load(OneFrame(8, {SquareShape(1, Solid(0xFFFFFFFF), 0, 0, 400)}, {Object(0, 1)}));
    Draw();
    EXPECT_EQ(Triangles(), 2) << "no fringe with anti-aliasing off";

    g_DrawState.swfAntiAliasing = true;
    // The first fringe edge's A and A' (vertices 0 and 2) in screen pixels, along x.
    auto fringeWidth = [&](float scale) {
        Draw(scale);
        const std::vector<CapturedBatch>& batches = capture_.Take();
        EXPECT_EQ(batches.size(), 1u);
        const CapturedBatch& batch = batches[0];
        // Four fringe edges of two triangles each come first (24 vertices), then the square's two
        // fill triangles (6). The count is the same at level 0, where the fringe has no width.
        EXPECT_EQ(batch.count, 8 * 3 + 6);
        EXPECT_EQ(batch.format, VERTEX_FORMAT_COLOUR);
        const VertexColour inner = batch.At<VertexColour>(0), outer = batch.At<VertexColour>(2);
        EXPECT_EQ(outer.colour >> 24, 0u) << "the fringe fades to transparent";
        const float width = (inner.x - outer.x) * 100;
        // Cleared after the last use of batches, which refers to the capture's own list.
        capture_.Clear();
        return width;
    };
    EXPECT_NEAR(fringeWidth(1), 1, 1e-4);
    EXPECT_NEAR(fringeWidth(2), 1, 1e-4);
    // The level is the fringe's width in pixels; scale 3 shows that it is not multiplied by the
    // sprite's scale.
    g_DrawState.swfAntiAliasLevel = 0.5f;
    EXPECT_NEAR(fringeWidth(3), 0.5, 1e-4);
    g_DrawState.swfAntiAliasLevel = 0;
    EXPECT_EQ(fringeWidth(1), 0) << "level 0: fringe triangles of no width";
}

TEST_F(VectorDrawTest, ColoursGoThroughTheDrawColourAndTheObjectsTransform) {
    // A multiplier of 256 leaves a channel as it is, (254 x 256) >> 8 = 254, and 128 halves it.
    VectorObjectDef object = Object(0, 1);
    // Multiplier blue, green, red, alpha; addend blue, green, red, alpha.
    const int32_t words[8] = {256, 256, 128, 256, 0, 5, 10, 20};
    std::copy(words, words + 8, object.colour);
    Load(OneFrame(8, {SquareShape(1, Solid(0xFF0000FF), 0, 0, 400)}, {object}));
    // With anti-aliasing on, vertex 0 is the inner end of a fringe edge and vertex 2 the outer
    // end, so one batch shows both the full and the faded colour.
    g_DrawState.swfAntiAliasing = true;
    sprite_.DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0x0000FF, 0.5f);
    const CapturedBatch batch = capture_.Take()[0];
    // Red: (255 x 255) >> 8 = 254, halved by the multiplier to 127, plus 10; green 0 plus 5; blue 0;
    // alpha (255 x 127) >> 8 = 126 plus 20, capped at 255 nowhere here.
    EXPECT_EQ(batch.At<VertexColour>(0).colour, 146u << 24 | 0u << 16 | 5u << 8 | 137u);
    // The fringe: alpha 0 through the draw, then the fringe addends (red takes none).
    EXPECT_EQ(batch.At<VertexColour>(2).colour, 20u << 24 | 0u << 16 | 5u << 8 | 127u);
}

TEST_F(VectorDrawTest, ListsOfMoreThan65536PointsAreSkippedWithAMessage) {
    auto manyPoints = [](size_t count) {
        VectorShapeDef shape = SquareShape(1, Solid(0xFFFFFFFF), 0, 0, 400);
        VectorListDef& list = shape.subshapes[0].lists[0];
        // The added points belong to no triangle, so the test shows that the limit counts a list's
        // points and not the vertices drawn: 65536 points still give two triangles.
        list.fillPoints.resize(count, VectorPointDef{1, 1});
        return shape;
    };
    for (size_t count : {size_t(65536), size_t(65537)}) {
        Load(OneFrame(8, {manyPoints(count)}, {Object(0, 1)}));
        ReportCapture report;
        Draw();
        const bool skipped = count > 65536;
        EXPECT_EQ(Triangles(), skipped ? 0 : 2) << count;
        const bool said = std::find(report.Lines().begin(), report.Lines().end(),
                                    "SWF subshape has too many verts!!") != report.Lines().end();
        EXPECT_EQ(said, skipped) << count;
        sprite_.Clear();
    }
}

TEST_F(VectorDrawTest, UnderAShaderSolidFillsSampleTheFirstFramesCorner) {
    Load(OneFrame(8, {SquareShape(1, Solid(0xFFFFFFFF), 0, 0, 400)}, {Object(0, 1)}), true);
    Draw();
    EXPECT_EQ(capture_.Take()[0].format, VERTEX_FORMAT_COLOUR);
    capture_.Clear();

    Shader shader{};
    Shader* const saved = g_ShaderState.current;
    g_ShaderState.current = &shader;
    Draw();
    // Put back before the ASSERT below can leave the test, since shader is a local that the global
    // must not outlive.
    g_ShaderState.current = saved;
    const CapturedBatch batch = capture_.Take()[0];
    ASSERT_EQ(batch.format, VERTEX_FORMAT_TEXTURED);
    EXPECT_EQ(batch.texture, GR_Texture_Get_Device_Texture(page_));
    const VertexTextured vertex = batch.At<VertexTextured>(0);
    EXPECT_FLOAT_EQ(vertex.u, 16.0f / 64);
    EXPECT_FLOAT_EQ(vertex.v, 8.0f / 32);
}

TEST_F(VectorDrawTest, GradientsAndBitmapsMapTheirShapePointsToTextureCoordinates) {
    Load(ClippedScene(), true);
    // Only the linear gradient (depth 4) and the bitmap (depth 7) draw textured.
    Draw();
    std::vector<CapturedBatch> textured;
    for (const CapturedBatch& batch : capture_.Take())
        if (batch.format == VERTEX_FORMAT_TEXTURED) textured.push_back(batch);
    // Batches come in depth order: linear at 4, radial at 6, bitmap at 7. The two solid squares,
    // one of them the clip, use the colour format and are left out.
    ASSERT_EQ(textured.size(), 3u) << "linear, radial, bitmap";
    // The linear square's first corner (shape 200, 200) sits at gradient -16384: u = 0; its second
    // (600, 200) at +16384: u = 1.
    EXPECT_NEAR(textured[0].At<VertexTextured>(0).u, 0, 1e-5);
    EXPECT_NEAR(textured[0].At<VertexTextured>(1).u, 1, 1e-5);
    // The bitmap: shape (400, 0) is pixel (0, 0) of the image, entry x 16 on a page 64 wide.
    EXPECT_EQ(textured[2].texture, GR_Texture_Get_Device_Texture(page_));
    EXPECT_NEAR(textured[2].At<VertexTextured>(0).u, 16 / 64.0, 1e-5);
    // The second corner, shape (800, 0), is pixel 0.04 x 800 - 16 = 16 of the image, so the page
    // position is 16 + 16 = 32.
    EXPECT_NEAR(textured[2].At<VertexTextured>(1).u, 32 / 64.0, 1e-5);
    EXPECT_NEAR(textured[2].At<VertexTextured>(0).v, 8 / 32.0, 1e-5);
}

TEST_F(VectorDrawTest, TilingRepeatsTheFrameAcrossTheArea) {
    Load(OneFrame(8, {SquareShape(1, Solid(0xFFFFFFFF), 0, 0, 400)}, {Object(0, 1)}));
    // 40 x 40 pixels; an area 100 wide takes ceil(100 / 40) + 1 = 4 columns, one row at y.
    sprite_.DrawVectorTiled(0, 10, 7, 1, 1, true, false, 0, 0, 100, 100, 0xFFFFFF, 1);
    std::vector<std::pair<float, float>> corners;
    for (const CapturedBatch& batch : capture_.Take())
        for (int32_t i = 0; i < batch.count; i += 6)
            corners.emplace_back(batch.At<VertexColour>(i).x, batch.At<VertexColour>(i).y);
    // Each square is six vertices, the first being its top-left corner. The columns step by 40
    // from x = 10 and start one tile to the left, at 10 - 40 = -30, so that the area's left edge
    // is covered.
    EXPECT_EQ(corners, (std::vector<std::pair<float, float>>{{-30, 7}, {10, 7}, {50, 7}, {90, 7}}));
    capture_.Clear();
    // At x scale 0 a tile has no width, so the division that gives the column count has no finite
    // result.
    sprite_.DrawVectorTiled(0, 10, 7, 0, 1, true, true, 0, 0, 100, 100, 0xFFFFFF, 1);
    EXPECT_EQ(Triangles(), 0) << "a zero scale draws nothing";
}

}  // namespace

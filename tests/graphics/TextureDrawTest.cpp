/*
 * Draws a texture and a trimmed page entry through the drawing routines and checks the vertices
 * recorded by the batch capture: positions, texture coordinates, alpha bytes, primitive kind and
 * corner tags. SetUp creates the texture and points the entry at it. Tests that draw repeatedly
 * clear the capture in between, because Only accepts exactly one batch. The vertex index used for
 * a corner depends on the routine, since the routines emit corners in different orders.
 */
#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A 100 x 60 image on a 128 x 64 texture, and page entries on it; no display is needed, the
// batch capture sees the vertices.
class TextureDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        texture = GR_Texture_Create_Empty(128, 64, false, false, SURFACE_RGBA8);
        Texture* t = GR_Texture_Get_If_Exists(texture);
        ASSERT_NE(t, nullptr);
        // Only the recorded image size shrinks; the texture stays 128 x 64. Texture coordinates
        // are therefore fractions of 128 and 64, not of the image size.
        t->width = 100;
        t->height = 60;
        entry.texturePage = int16_t(texture);
    }
    void TearDown() override {
        // The flag is global, so it is reset here, which also covers a test that left early on a
        // failed ASSERT.
        g_DrawState.CornerTagMode = false;
        GR_Texture_Free_All();
    }

    // The one run of vertices a draw made.
    CapturedBatch Only() {
        // The batch is returned by value, so callers can clear the capture and still compare it
        // with a later draw. If nothing was drawn, the check fails and an empty batch comes back.
        const auto& batches = capture.Take();
        EXPECT_EQ(batches.size(), 1u);
        return batches.empty() ? CapturedBatch{} : batches.front();
    }
    static VertexTextured V(const CapturedBatch& b, int i) { return b.At<VertexTextured>(i); }

    int32_t texture = -1;
    // x, y, width, height, x offset, y offset, crop 10 x 12, original 20 x 20.
    TexturePageEntry entry{8, 4, 10, 12, 2, 3, 10, 12, 20, 20, 0};
    BatchCapture capture;
};

TEST_F(TextureDrawTest, PageEntryExtPlacesTheTrimmedRectangleAndRotatesOnlyAboveItsThreshold) {
    ASSERT_TRUE(GR_PageEntry_Draw_Ext(&entry, 5, 5, 100, 50, 2, 1, 0, 0xffffff, 1));
    CapturedBatch b = Only();
    ASSERT_EQ(b.count, 6);
    EXPECT_EQ(b.kind, PRIMITIVE_TRIANGLE_LIST);
    EXPECT_EQ(b.format, VERTEX_FORMAT_TEXTURED);
    EXPECT_EQ(b.texture, GR_Texture_Get_If_Exists(texture)->device);
    // Left is 100 + (2 - 5) * 2 = 94: the anchor plus the trim offset less the origin, scaled.
    // Right is 94 + 10 * 2 = 114. With y scale 1, top is 50 + (3 - 5) = 48 and bottom 48 + 12 =
    // 60.
    EXPECT_FLOAT_EQ(V(b, 0).x, 94);  // TL
    EXPECT_FLOAT_EQ(V(b, 0).y, 48);
    EXPECT_FLOAT_EQ(V(b, 2).x, 114);  // BR
    EXPECT_FLOAT_EQ(V(b, 2).y, 60);
    EXPECT_FLOAT_EQ(V(b, 0).u, 8.0f / 128);
    EXPECT_FLOAT_EQ(V(b, 2).v, 16.0f / 64);

    struct Case {
        const char* name;
        std::function<bool(float angle)> draw;
        float angle;
        bool rotated;
    };
    const auto ext = [&](float a) { return GR_PageEntry_Draw_Ext(&entry, 5, 5, 100, 50, 2, 1, a, 0xffffff, 1); };
    const auto general = [&](float a) {
        return GR_Texture_Draw_General(texture, 0, 0, 10, 10, 100, 50, 1, 1, a, 0, 0, 0, 0, 1);
    };
    // Each routine is tried on both sides of its own threshold. The angle 0.0005 appears twice: it
    // leaves the page entry draw flat but turns the general draw.
    const Case cases[] = {
        {"ext below 0.001", ext, 0.0005f, false},
        {"ext above 0.001", ext, 0.002f, true},
        {"general below 0.0001", general, 0.00005f, false},
        {"general above 0.0001", general, 0.0005f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        ASSERT_TRUE(c.draw(0));
        const VertexTextured flat = V(Only(), 4);  // BL: moved by any rotation
        capture.Clear();
        ASSERT_TRUE(c.draw(c.angle));
        const VertexTextured turned = V(Only(), 4);
        // The comparison is exact because an angle just above a threshold moves the corner by far
        // less than a pixel.
        EXPECT_EQ(turned.x != flat.x || turned.y != flat.y, c.rotated);
    }
}

TEST_F(TextureDrawTest, WholeTextureExtReachesTheImageEdgeInTextureCoordinates) {
    ASSERT_TRUE(GR_Texture_Draw_Ext(texture, 0, 0, 0, 0, 1, 1, 0, 0xffffff, 1));
    const CapturedBatch b = Only();
    // The far corner stops at the image, not the texture: 100 / 128 = 0.78125 and 60 / 64 =
    // 0.9375.
    EXPECT_FLOAT_EQ(V(b, 2).u, 0.78125f);
    EXPECT_FLOAT_EQ(V(b, 2).v, 0.9375f);
    EXPECT_FLOAT_EQ(V(b, 2).x, 100);
    // An id that was never created here and a null entry are both refused with false.
    EXPECT_FALSE(GR_Texture_Draw_Ext(texture + 1, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_PageEntry_Draw_Ext(nullptr, 0, 0, 0, 0, 1, 1, 0, 0, 1));
}

TEST_F(TextureDrawTest, AlphaBytesAreClampedAndTruncatedOrRoundedByRoutine) {
    struct Routine {
        const char* name;
        std::function<bool(float alpha)> draw;
        bool rounds;
    };
    const TiledDrawArea area{0, 0, 10, 10, false};
    // The page entry part draws start at 2, 3, which is the entry's trim offset, so the 5 x 5 part
    // lies wholly on stored pixels and there is something to capture.
    const Routine routines[] = {
        {"texture ext", [&](float a) { return GR_Texture_Draw_Ext(texture, 0, 0, 0, 0, 1, 1, 0, 0x123456, a); }, false},
        {"texture part", [&](float a) { return GR_Texture_Draw_Part(texture, 0, 0, 5, 5, 0, 0, 1, 1, 0, 0x123456, a); }, false},
        {"texture general",
         [&](float a) { return GR_Texture_Draw_General(texture, 0, 0, 5, 5, 0, 0, 1, 1, 0, 1, 2, 3, 4, a); }, false},
        {"entry ext", [&](float a) { return GR_PageEntry_Draw_Ext(&entry, 0, 0, 0, 0, 1, 1, 0, 0x123456, a); }, false},
        {"entry part",
         [&](float a) { return GR_PageEntry_Draw_Part(&entry, 2, 3, 5, 5, 0, 0, 1, 1, 0, 0x123456, a); }, false},
        {"entry pos", [&](float a) { return GR_PageEntry_Draw_Pos(&entry, 0, 0, 1, 0, 1, 1, 0, 1, 0x123456, a); }, false},
        {"entry tiled",
         [&](float a) { return GR_PageEntry_Draw_Tiled(&entry, 0, 0, 0, 0, 1, 1, true, true, area, 0x123456, a); },
         false},
        {"entry general",
         [&](float a) { return GR_PageEntry_Draw_General(&entry, 2, 3, 5, 5, 0, 0, 1, 1, 0, 1, 2, 3, 4, a); }, true},
        {"texture tiled",
         [&](float a) { return GR_Texture_Draw_Tiled(texture, 0, 0, 0, 0, 1, 1, false, false, 0, 0, 10, 10, 0x123456, a); },
         true},
    };
    for (const Routine& r : routines) {
        // 0.5 * 255 is 127.5, which truncates to 127 and rounds to 128, so it tells the two
        // conversions apart. 1.5 and -0.2 must clamp to 255 and 0 instead of wrapping in the byte.
        for (const auto& [alpha, truncated, rounded] : {std::tuple{1.5f, 255u, 255u}, {-0.2f, 0u, 0u}, {0.5f, 127u, 128u}}) {
            SCOPED_TRACE(std::string(r.name) + " alpha " + std::to_string(alpha));
            capture.Clear();
            ASSERT_TRUE(r.draw(alpha));
            const auto& batches = capture.Take();
            ASSERT_FALSE(batches.empty());
            for (const CapturedBatch& b : batches)
                for (int i = 0; i < b.count; ++i) EXPECT_EQ(V(b, i).colour >> 24, r.rounds ? rounded : truncated);
        }
    }
}

TEST_F(TextureDrawTest, PageEntryPartStartingInTheTrimmedBorderStartsAtTheStoredEdge) {
    // The x offset of 4 means columns 0 to 3 of the original were trimmed away. A part of 8
    // columns from 0 thus keeps 8 - 4 = 4 stored columns.
    TexturePageEntry trimmed{8, 4, 10, 12, 4, 0, 10, 12, 20, 20, entry.texturePage};
    ASSERT_TRUE(GR_PageEntry_Draw_Part(&trimmed, 0, 0, 8, 5, 100, 50, 2, 1, 0, 0xffffff, 1));
    const CapturedBatch b = Only();
    EXPECT_FLOAT_EQ(V(b, 0).x, 108);  // anchor + 4 · x scale
    EXPECT_FLOAT_EQ(V(b, 0).u, 8.0f / 128);  // the first stored column
    EXPECT_FLOAT_EQ(V(b, 1).x, 108 + 4 * 2);  // TR: the 4 columns left after the border
    EXPECT_FLOAT_EQ(V(b, 2).y, 55);  // BL is third in this routine's order
    capture.Clear();
    // Columns 0 to 2 lie entirely in the trimmed border: nothing is left to draw, yet the call
    // counts as a success.
    EXPECT_TRUE(GR_PageEntry_Draw_Part(&trimmed, 0, 0, 3, 5, 100, 50, 1, 1, 0, 0xffffff, 1));
    EXPECT_TRUE(capture.Take().empty());
}

TEST_F(TextureDrawTest, TiledPageEntryCoversTheVisibleBoundsWithWholeTiles) {
    TexturePageEntry tile{0, 0, 64, 64, 3, 0, 64, 64, 64, 64, entry.texturePage};
    const TiledDrawArea area{0, 0, 320, 64, false};
    // At this x scale a tile would be 64 * 0.00005 = 0.0032 wide, and the draw is refused before
    // any vertex is written.
    EXPECT_FALSE(GR_PageEntry_Draw_Tiled(&tile, 0, 0, 10, 0, 0.00005f, 1, true, false, area, 0xffffff, 1));
    EXPECT_TRUE(capture.Take().empty());

    // With tiling off on both axes the result must match the plain ext draw byte for byte,
    // including its vertex order.
    ASSERT_TRUE(GR_PageEntry_Draw_Tiled(&tile, 0, 0, 10, 0, 1, 1, false, false, area, 0xffffff, 1));
    const CapturedBatch untiled = Only();
    capture.Clear();
    ASSERT_TRUE(GR_PageEntry_Draw_Ext(&tile, 0, 0, 10, 0, 1, 1, 0, 0xffffff, 1));
    EXPECT_EQ(Only().bytes, untiled.bytes);
    capture.Clear();

    ASSERT_TRUE(GR_PageEntry_Draw_Tiled(&tile, 0, 0, 10, 0, 1, 1, true, false, area, 0xffffff, 1));
    const CapturedBatch tiled = Only();
    // Tiles start one step before the anchor, at 10 - 64 = -54, and go on at 10, 74, 138, 202, 266
    // and 330. That is seven quads of six vertices in a single batch.
    ASSERT_EQ(tiled.count, 7 * 6);
    for (int k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(V(tiled, k * 6 + 1).x, -54 + 3 + 64 * k) << k;  // TL of column k
}

TEST_F(TextureDrawTest, TiledWholeTextureStartsOneTileBeforeTheRegion) {
    Texture* t = GR_Texture_Get_If_Exists(texture);
    // Steps of 30 from the anchor 45 go back to -15, the last start left of the region, and
    // forward to 75; the next, 105, would lie past the right edge at 100. Each tile is a batch of
    // its own here.
    t->width = 30;
    ASSERT_TRUE(GR_Texture_Draw_Tiled(texture, 0, 0, 45, 0, 1, 1, true, false, 0, 0, 100, 10, 0xffffff, 1));
    const auto& batches = capture.Take();
    ASSERT_EQ(batches.size(), 4u);
    const float columns[] = {-15, 15, 45, 75};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(batches[k].kind, PRIMITIVE_TRIANGLE_FAN);
        EXPECT_FLOAT_EQ(batches[k].At<VertexTextured>(0).x, columns[k]);
    }
    capture.Clear();
    EXPECT_FALSE(GR_Texture_Draw_Tiled(texture, 0, 0, 45, 0, 0.01f, 1, true, false, 0, 0, 100, 10, 0xffffff, 1));
}

TEST_F(TextureDrawTest, CornerTagModeMarksEachCornerInBitsZeroAndSixteen) {
    g_DrawState.CornerTagMode = true;
    // Folds the two marker bits into a corner number from 0 to 3: bit 0 stays in place and bit 16
    // moves down to bit 1. A colour with only bit 16 set gives 2.
    const auto tag = [](uint32_t colour) { return (colour & 1) | (colour >> 15 & 2); };
    // White has both marker bits set and the 0x00ff00 used below has neither, so the two draws
    // together show that the mode clears bits as well as setting them.
    ASSERT_TRUE(GR_PageEntry_Draw_General(&entry, 2, 3, 5, 5, 0, 0, 1, 1, 0, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 1));
    CapturedBatch b = Only();
    // TL, TR, BR, BR, BL, TL
    const uint32_t general[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tag(V(b, i).colour), general[i]) << i;

    capture.Clear();
    ASSERT_TRUE(GR_PageEntry_Draw_Tiled(&entry, 0, 0, 0, 0, 1, 1, true, true, {0, 0, 1, 1, false}, 0x00ff00, 1));
    b = capture.Take().front();
    // BL, TL, TR, TR, BR, BL carry c0, c1, c2, c2, c3, c0.
    const uint32_t tiled[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tag(V(b, i).colour), tiled[i]) << i;
}

}  // namespace

#include "graphics/FontFixture.h"
#include "graphics/bitmaps/EmbeddedImageTable.h"
#include "graphics/bitmaps/EmbeddedImages.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/fonts/EmbeddedFontData.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/FontTable.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class GlyphDrawTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        datafile::FontDef bare = MainFixtureFont("fnt_bare");
        bare.glyphs.pop_back();
        ASSERT_TRUE(LoadFonts({MainFixtureFont(), bare}));
        font = Font_Get(0);
    }

    // Every vertex the draw wrote, in order.
    std::vector<VertexTextured> Vertices() {
        std::vector<VertexTextured> vertices;
        for (const CapturedBatch& b : capture.Take())
            for (int32_t i = 0; i < b.count; ++i) vertices.push_back(b.At<VertexTextured>(i));
        capture.Clear();
        return vertices;
    }

    const CFontOV* font = nullptr;
    BatchCapture capture;
};

TEST_F(GlyphDrawTest, AGlyphIsAQuadAroundItsImageWithAPixelBorder) {
    font->Draw(100, 50, CodePoints("A").data(), 0x00ff00, 1);
    const std::vector<VertexTextured> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    // Top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
    const float xs[6] = {100, 112, 112, 112, 100, 100}, ys[6] = {49, 49, 63, 63, 63, 49};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(v[i].y, ys[i]) << i;
        EXPECT_EQ(v[i].colour, 0xff00ff00u) << i;
    }
    // The glyph lies at (1, 1) of the entry at (16, 32): (gx - 1, gy - 1) to (gx + 11, gy + 13).
    EXPECT_FLOAT_EQ(v[0].u, 16.0f / 128);
    EXPECT_FLOAT_EQ(v[0].v, 32.0f / 64);
    EXPECT_FLOAT_EQ(v[2].u, 28.0f / 128);
    EXPECT_FLOAT_EQ(v[2].v, 46.0f / 64);
}

TEST_F(GlyphDrawTest, TheDebugFontGrowsQuadsAndTexturesByHalfAPixel) {
    EmbeddedImages_Set(g_EmbeddedImageTable, g_EmbeddedImageTableSize);
    const std::unique_ptr<CFontOV> debug(CFontOV::MakeDebugFont());
    const FontGlyph* a = debug->FindGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shift, a->width);
    EXPECT_EQ(debug->GlyphCount(), kDebugFontGlyphCount);
    EXPECT_EQ(debug->last, 136);
    debug->Draw(10, 20, CodePoints("A").data(), 0xffffff, 1);
    const std::vector<VertexTextured> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 10 - 1.5f);
    EXPECT_FLOAT_EQ(v[0].y, 20 - 1.5f);
    EXPECT_FLOAT_EQ(v[2].x, 10 + float(a->width) + 1.5f);
    EXPECT_FLOAT_EQ(v[2].y, 20 + float(a->height) + 1.5f);
    EXPECT_FLOAT_EQ(v[0].u, (float(a->x) - 1.5f) / 256);
    EXPECT_FLOAT_EQ(v[2].v, (float(a->y + a->height) + 1.5f) / 128);
}

// The default font of version-2 games lies on its own PNG page, which its texture holds (and frees)
// as its own copy: the font can be made and freed again and again.
TEST_F(GlyphDrawTest, TheEmbeddedFontOwnsItsPage) {
    for (int round = 0; round < 2; ++round) {
        const std::unique_ptr<CFontOV> embedded(CFontOV::MakeEmbeddedFont());
        EXPECT_EQ(embedded->GlyphCount(), 96);
        EXPECT_GT(embedded->pageWidth, 0);
        embedded->FreeTexture();
    }
}

TEST_F(GlyphDrawTest, ColourWordsTakeTheClampedAlphaAndCornerTags) {
    const struct {
        float alpha;
        uint32_t top;
    } alphas[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 127}};
    for (const auto& c : alphas) {
        font->Draw(0, 0, CodePoints("A").data(), 0x123456, c.alpha);
        EXPECT_EQ(Vertices()[0].colour, c.top << 24 | 0x123456) << c.alpha;
    }
    // The draw colour word's own alpha byte does not mix into the word.
    font->Draw(0, 0, CodePoints("A").data(), 0x80123456, 0.5f);
    EXPECT_EQ(Vertices()[0].colour, 0x7f123456u);
    g_DrawState.CornerTagMode = true;
    font->DrawTransformed(0, 0, CodePoints("A").data(), 1, 1, 30, 0xffffff, 1);
    const std::vector<VertexTextured> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    const uint32_t tags[6] = {0, 1, 0x10000, 0x10000, 0x10001, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i].colour & 0x10001u, tags[i]) << i;
}

TEST_F(GlyphDrawTest, GradientsSpreadOverTheLineByAdvance) {
    // Black on the left, red on the right: two glyphs of shift 10 meet half way.
    font->DrawColour(0, 0, CodePoints("BB").data(), 0, 0xff, 0xff, 0, 1);
    std::vector<VertexTextured> v = Vertices();
    ASSERT_EQ(v.size(), 12u);
    const uint32_t reds[2][4] = {{0, 128, 128, 0}, {128, 255, 255, 128}};  // TL, TR, BR, BL
    const int corner[4] = {0, 1, 2, 4};
    for (int g = 0; g < 2; ++g)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(v[size_t(g * 6 + corner[c])].colour & 0xff, reds[g][c]) << g << c;
    // A line that does not advance takes the left edge's colours.
    font->DrawTransformedColour(0, 0, CodePoints("C").data(), 1, 1, 0, 0x40, 0xff, 0xff, 0x40, 1);
    v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    for (int c : corner) EXPECT_EQ(v[size_t(c)].colour & 0xff, 0x40u);
}

TEST_F(GlyphDrawTest, TurnedLinesRunCounterClockwise) {
    font->DrawTransformed(50, 50, CodePoints("AB").data(), 1, 1, 0, 0xffffff, 1);
    const std::vector<VertexTextured> flat = Vertices();
    font->DrawTransformed(50, 50, CodePoints("AB").data(), 1, 1, 0.0005f, 0xffffff, 1);
    const std::vector<VertexTextured> almost = Vertices();
    ASSERT_EQ(flat.size(), 12u);
    ASSERT_EQ(almost.size(), 12u);
    for (size_t i = 0; i < flat.size(); ++i) {
        EXPECT_EQ(almost[i].x, flat[i].x);
        EXPECT_EQ(almost[i].y, flat[i].y);
    }
    font->DrawTransformed(50, 50, CodePoints("AB").data(), 1, 1, 90, 0xffffff, 1);
    const std::vector<VertexTextured> up = Vertices();
    ASSERT_EQ(up.size(), 12u);
    // The second glyph sits an advance of 12 above the first, less A's offset of 1 along the line,
    // in the same column.
    EXPECT_NEAR(up[6].y, up[0].y - 12 + 1, 1e-4);
    EXPECT_NEAR(up[6].x, up[0].x, 1e-4);
    EXPECT_NEAR(up[0].x, 50 - 1, 1e-4) << "the glyphs' tops face left";
}

TEST_F(GlyphDrawTest, SpacingWidensGapsAndSpaces) {
    font->Draw(0, 0, CodePoints("A A").data(), 0xffffff, 1);
    const float plain = Vertices()[6].x;
    font->DrawSpaced(0, 0, CodePoints("A A").data(), 0xffffff, 1, 2, 5);
    const float spaced = Vertices()[6].x;
    EXPECT_FLOAT_EQ(spaced - plain, 2 + 7);
}

TEST_F(GlyphDrawTest, KerningMovesThePenOnlyAfterAGlyph) {
    struct Case {
        int32_t font;
        const char* text;
        float vLeft;  // of the V quad, pen minus 1
    };
    const Case cases[] = {
        {0, "AV", 12 - 2 - 1},
        {1, "AZV", 12 - 1},      // Z has no glyph and no substitute: no kerning across it
        {0, "AZV", 12 + 7 - 1},  // Z draws U+25AF, which V has no pair for
    };
    for (const Case& c : cases) {
        Font_Get(c.font)->Draw(0, 0, CodePoints(c.text).data(), 0xffffff, 1);
        const std::vector<VertexTextured> v = Vertices();
        ASSERT_GE(v.size(), 6u);
        EXPECT_FLOAT_EQ(v[v.size() - 6].x, c.vLeft) << c.text << " on font " << c.font;
    }
}

}  // namespace

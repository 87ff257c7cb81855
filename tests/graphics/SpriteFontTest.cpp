#include "graphics/FontFixture.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFrames = 4;

// Sprite 0: 16 x 20 with its origin at (3, 4) and four frames on one 256 x 64 texture, 32 apart
// (the drawn texture coordinates tell them apart). Frame f's drawn part starts f pixels in and is
// 8 + f wide, so proportional glyphs advance by 8 + f plus the separation. Culling is off: the
// vertices are read from the batch capture, without a view.
class SpriteFontTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        texture_ = GR_Texture_Create_Empty(256, 64, false, false, SURFACE_RGBA8);
        records_.resize(size_t(kFrames) * TEXTURE_PAGE_ENTRY_BYTES);
        for (int16_t f = 0; f < kFrames; ++f) {
            const int16_t w = int16_t(8 + f);
            const TexturePageEntry entry{int16_t(32 * f), 0, w, 20, f, 0, w, 20, 16, 20, int16_t(texture_)};
            std::memcpy(&records_[size_t(f) * TEXTURE_PAGE_ENTRY_BYTES], &entry, sizeof entry);
        }
        Sprite_Init();
        sprite_ = Sprite_Get(Sprite_AddEmpty());
        sprite_->width = 16;
        sprite_->height = 20;
        sprite_->originX = 3;
        sprite_->originY = 4;
        sprite_->frameCount = kFrames;
        for (int32_t f = 0; f < kFrames; ++f) sprite_->pageEntries.push_back(&records_[size_t(f) * TEXTURE_PAGE_ENTRY_BYTES]);
        GR_NoCull = 1;
    }
    void TearDown() override {
        GR_NoCull = 0;
        if (sprite_) sprite_->pageEntries.clear();  // the records are the test's
        Sprite_Free();
        FontTest::TearDown();
    }

    // Per drawn quad: its top-left corner and the frame its texture coordinates name.
    struct Quad {
        float x, y;
        int32_t frame;
        uint32_t topLeftColour, topRightColour;
    };
    std::vector<Quad> Quads() {
        std::vector<Quad> quads;
        for (const CapturedBatch& b : capture.Take()) {
            for (int32_t i = 0; i + 5 < b.count; i += 6) {
                const VertexTextured& tl = b.At<VertexTextured>(i);
                quads.push_back({tl.x, tl.y, int32_t(tl.u * 256 / 32 + 0.5f), tl.colour, b.At<VertexTextured>(i + 1).colour});
            }
        }
        capture.Clear();
        return quads;
    }

    int32_t texture_ = -1;
    std::vector<uint8_t> records_;
    CSprite* sprite_ = nullptr;
    BatchCapture capture;
};

TEST_F(SpriteFontTest, GlyphsAreFramesWithAnAddedSpace) {
    // Three frames from 65 and a space as wide as the widest: the space sorts first.
    sprite_->frameCount = 3;
    const int32_t index = Font_AddSprite(0, 65, true, 2);
    ASSERT_EQ(index, 0);
    const CFontOV* font = Font_Get(index);
    EXPECT_EQ(std::string(Font_GetName(index)), "__newfont0");
    EXPECT_EQ(std::string(font->fontName), "__newsprite0");
    EXPECT_EQ(font->spriteIndex, 0);
    EXPECT_EQ(font->first, 32);
    EXPECT_EQ(font->last, 36);
    EXPECT_EQ(font->lineHeight, 20);
    const struct {
        int32_t character, frame, shift, offset;
    } glyphs[] = {{32, 3, 12, 0}, {65, 0, 10, 0}, {66, 1, 11, -1}, {67, 2, 12, -2}};
    ASSERT_EQ(font->GlyphCount(), 4);
    for (size_t i = 0; i < 4; ++i) {
        const FontGlyph& g = *font->glyphs[i];
        EXPECT_EQ(g.character, glyphs[i].character) << i;
        EXPECT_EQ(g.width, glyphs[i].frame) << i;
        EXPECT_EQ(g.shift, glyphs[i].shift) << i;
        EXPECT_EQ(g.offset, glyphs[i].offset) << i;
        EXPECT_EQ(g.height, 20) << i;
        EXPECT_EQ(g.kerningCount, 0) << i;
    }

    // Ten characters on four frames use the first four; a space among them adds none. Without
    // proportion every glyph advances by the sprite's width.
    sprite_->frameCount = kFrames;
    const CFontOV* ext = Font_Get(Font_AddSpriteExt(0, "ABCDEFGHIJ", false, 1));
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->GlyphCount(), 5);
    EXPECT_EQ(ext->GetGlyphShift('D'), 17);
    EXPECT_EQ(ext->FindGlyph('E'), nullptr);
    const CFontOV* spaced = Font_Get(Font_AddSpriteExt(0, "A BCDEF", true, 0));
    ASSERT_NE(spaced, nullptr);
    EXPECT_EQ(spaced->GlyphCount(), 4);
    EXPECT_EQ(spaced->FindGlyph(' ')->width, 1) << "the given space keeps its own frame";
    EXPECT_EQ(spaced->last, 32 + 4);
}

TEST_F(SpriteFontTest, AddingAndReplacingNeedASpriteWithPageEntries) {
    EXPECT_EQ(Font_AddSprite(7, 65, true, 0), -1);
    ASSERT_EQ(Font_AddSprite(0, 65, true, 0), 0);
    EXPECT_FALSE(Font_ReplaceSpriteExt(1, 0, "AB", true, 0)) << "no slot 1";
    EXPECT_FALSE(Font_ReplaceSprite(0, 7, 48, true, 0));
    EXPECT_EQ(Font_Get(0)->FindGlyph('0'), nullptr) << "the old font is kept";
    ASSERT_TRUE(Font_ReplaceSprite(0, 0, 48, true, 0));
    EXPECT_NE(Font_Get(0)->FindGlyph('0'), nullptr);
    EXPECT_EQ(std::string(Font_GetName(0)), "__newfont0") << "the name is kept";

    sprite_->pageEntries[0] = nullptr;
    EXPECT_EQ(Font_AddSpriteExt(0, "AB", true, 0), -1) << "a first frame without page entry";
    sprite_->pageEntries.clear();
    EXPECT_EQ(Font_AddSpriteExt(0, "AB", true, 0), -1) << "no page entries";
}

TEST_F(SpriteFontTest, LinesDrawOneFramePerGlyphAtThePen) {
    const CFontOV* font = Font_Get(Font_AddSpriteExt(0, "ABC", true, 2));
    ASSERT_NE(font, nullptr);
    // Proportional advances 10, 11 and 12; each frame's drawn part starts at the pen (its offset
    // takes the part's inset off) less the origin. The space only advances, by the widest (12).
    const std::vector<int32_t> line = CodePoints("AB CA");
    font->Draw(100, 50, line.data(), 0xffffff, 1);
    std::vector<Quad> q = Quads();
    const float lefts[4] = {100, 110, 133, 145};
    const int32_t frames[4] = {0, 1, 2, 0};
    ASSERT_EQ(q.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q[i].x, lefts[i] - 3) << i;
        EXPECT_FLOAT_EQ(q[i].y, 50 - 4) << i;
        EXPECT_EQ(q[i].frame, frames[i]) << i;
    }

    // The gradient draw places the frames where the plain one does, each with its own part of
    // the gradient: black at the left edge of the line, blue at its right.
    font->DrawColour(100, 50, line.data(), 0, 0xff0000, 0xff0000, 0, 1);
    const std::vector<Quad> gradient = Quads();
    ASSERT_EQ(gradient.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(gradient[i].x, q[i].x) << i;
        EXPECT_FLOAT_EQ(gradient[i].y, q[i].y) << i;
    }
    EXPECT_EQ(gradient[0].topLeftColour & 0xffffff, 0u);
    EXPECT_EQ(gradient[3].topRightColour & 0xffffff, 0xff0000u);

    // The spaced draw puts the frames' top-left corners on the line box, letter spacing after
    // every character.
    font->DrawSpaced(100, 50, line.data(), 0xffffff, 1, 3, 100);
    q = Quads();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_FLOAT_EQ(q[0].x, 100);
    EXPECT_FLOAT_EQ(q[1].x, 113);
    EXPECT_FLOAT_EQ(q[2].x, 142) << "no word spacing";
    EXPECT_FLOAT_EQ(q[0].y, 50 + 20);

    // Turned by 90 degrees the line runs upward.
    font->DrawTransformed(100, 50, CodePoints("AB").data(), 1, 1, 90, 0xffffff, 1);
    q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR(q[1].y - q[0].y, -10, 1e-3);

    // A deleted sprite draws nothing.
    sprite_->pageEntries.clear();
    Sprite_Delete(0);
    sprite_ = nullptr;
    font->Draw(100, 50, line.data(), 0xffffff, 1);
    font->DrawTransformedColour(100, 50, line.data(), 1, 1, 30, 0, 0, 0, 0, 1);
    EXPECT_TRUE(Quads().empty());
}

}  // namespace

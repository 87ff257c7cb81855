/*
 * Checks sprite collision on small sprites whose masks are written as rows of text, with '#' for a
 * solid pixel. A test describes its sprites, loads them through the SpriteWorld fixture and takes
 * the resulting CSprite from the table by slot, the first definition being slot 0. The expected
 * hits and misses are worked out by hand from the pixel grid, so a change in rounding, edge
 * handling or turning shows up as a wrong answer for a known pixel.
 */
#include "SpriteWorld.h"

#include <string>

namespace {

using datafile::SpriteDef;

class SpriteCollisionTest : public SpriteWorld {};

TEST_F(SpriteCollisionTest, MaskBitsRunLeftToRightFromTheHighBit) {
    ASSERT_TRUE(Load({MaskedSprite("spr_ten", {"..........", ".........#"})}));
    const CSprite& sprite = *Sprite_Get(0);
    EXPECT_EQ(sprite.MaskRowBytes(), 2);
    // Ten pixels need two bytes per row, so row 1 starts at byte 2. Pixel 9 falls in that row's
    // second byte, at bit 7 - 9 % 8 = 6, which gives byte 3 and the value 0x40.
    const uint8_t* mask = sprite.GetMaskBits(0);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask[3], 0x40) << "pixel 9 of row 1 is bit 6 of byte 3";
    EXPECT_TRUE(sprite.TestMaskBit(9, 1, mask));
    EXPECT_FALSE(sprite.TestMaskBit(8, 1, mask));
    EXPECT_FALSE(sprite.TestMaskBit(10, 1, mask)) << "the padding bits of a row are outside the frame";
    // The frame bounds must be tested before the null mask: both calls pass no mask, and only the
    // one inside the frame counts as solid.
    EXPECT_FALSE(sprite.TestMaskBit(-1, 0, nullptr)) << "outside the frame nothing is solid";
    EXPECT_TRUE(sprite.TestMaskBit(0, 0, nullptr)) << "a frame without mask is solid";
}

TEST_F(SpriteCollisionTest, ScaledBoxes) {
    struct Case {
        const char* name;
        int32_t left, top, right, bottom;
        int32_t originX, originY;
        bool nineSlice;
        float xscale, yscale;
        bool wholePixel;
        SpriteBox expected;
    };
    // The box edges name the last pixel, so the far side is right + 1. Mirrored by -2 about origin
    // 16, 0 becomes 32 and 32 becomes -32, and the two are swapped back into order. Whole-pixel
    // boxes end one less on the right and bottom. With nine-slice, the 4-pixel borders keep their
    // size and the 24 pixels between stretch to 64 - 8 = 56: x = 8 becomes 4 + 4 * 56 / 24 =
    // 13.33, less the scaled origin 32 is -18.67.
    const Case cases[] = {
        {"mirrored and stretched", 0, 0, 31, 31, 16, 16, false, -2, 1, false, {-32, -16, 32, 16}},
        {"mirrored and stretched, whole pixels", 0, 0, 31, 31, 16, 16, false, -2, 1, true, {-32, -16, 31, 15}},
        {"flipped upside down", 4, 2, 11, 9, 0, 0, false, 1, -1, false, {4, -10, 12, -2}},
        {"nine-slice over the whole frame", 0, 0, 31, 31, 0, 0, true, 2, 2, false, {0, 0, 64, 64}},
        {"nine-slice box inside the borders", 2, 2, 29, 29, 0, 0, true, 2, 2, false, {2, 2, 62, 62}},
        {"nine-slice box in the middle", 8, 8, 23, 23, 16, 16, true, 2, 1, false, {-18.666666f, -8, 18.666668f, 8}},
    };
    for (const Case& c : cases) {
        SpriteDef def;
        def.name = "spr";
        def.width = def.height = 32;
        def.bboxLeft = c.left, def.bboxTop = c.top, def.bboxRight = c.right, def.bboxBottom = c.bottom;
        def.originX = c.originX, def.originY = c.originY;
        def.hasNineSlice = c.nineSlice;
        def.nineSlice = {4, 4, 4, 4, true, {}};
        ASSERT_TRUE(Load({def})) << c.name;
        const SpriteBox box = Sprite_Get(0)->GetScaledBBox(c.xscale, c.yscale, c.wholePixel);
        // A tolerance is needed because the stretched middle yields thirds, which floats cannot
        // hold exactly.
        EXPECT_NEAR(box.left, c.expected.left, 1e-4) << c.name;
        EXPECT_NEAR(box.top, c.expected.top, 1e-4) << c.name;
        EXPECT_NEAR(box.right, c.expected.right, 1e-4) << c.name;
        EXPECT_NEAR(box.bottom, c.expected.bottom, 1e-4) << c.name;
    }
}

// Frames of 8 x 8 pixels placed at (100, 100) unscaled, with a hole in the middle.
class PlacedFrames : public SpriteCollisionTest {
protected:
    // The ring's hole covers columns and rows 2 to 5. The dot is solid at its pixel (1, 1) alone,
    // so a placed dot touches one pixel down and right of its position.
    void SetUp() override {
        SpriteDef ring = MaskedSprite("spr_ring", {"########", "########", "##....##", "##....##", "##....##",
                                                   "##....##", "########", "########"});
        ring.frameCount = 4;  // one mask serves the four frames
        SpriteDef dot = MaskedSprite("spr_dot", {"..", ".#"});
        ASSERT_TRUE(Load({ring, dot}));
        ring_ = Sprite_Get(0);
        dot_ = Sprite_Get(1);
    }

    // Unlike the sprite's own bbox fields, the far edges here lie one past the last pixel: 100 + 8
    // = 108.
    static constexpr SpriteBox kRingBox{100, 100, 108, 108};
    const CSprite* ring_ = nullptr;
    const CSprite* dot_ = nullptr;
};

TEST_F(PlacedFrames, ShapesMeetOnlySolidPixels) {
    for (int32_t frame = 0; frame < 4; ++frame) {
        EXPECT_TRUE(ring_->CollidePoint(frame, kRingBox, 100, 100, 1, 1, 0, 100, 100)) << frame;
        EXPECT_FALSE(ring_->CollidePoint(frame, kRingBox, 100, 100, 1, 1, 0, 99, 100)) << frame << ": outside";
        EXPECT_FALSE(ring_->CollidePoint(frame, kRingBox, 100, 100, 1, 1, 0, 104, 104)) << frame << ": the hole";
    }
    // From 103 to 104.5 the rectangle covers pixels 3 and 4, both in the hole. The next one
    // reaches 106, which is column 6 and solid.
    EXPECT_FALSE(ring_->CollideRectangle(0, kRingBox, 100, 100, 1, 1, 0, {103, 103, 104.5f, 104.5f}));
    EXPECT_TRUE(ring_->CollideRectangle(0, kRingBox, 100, 100, 1, 1, 0, {103, 103, 106, 104}));
    EXPECT_FALSE(ring_->CollideEllipse(0, kRingBox, 100, 100, 1, 1, 0, {102.5f, 102.5f, 105.5f, 105.5f}));
    EXPECT_TRUE(ring_->CollideEllipse(0, kRingBox, 100, 100, 1, 1, 0, {100, 100, 108, 108}));
    EXPECT_FALSE(ring_->CollideLine(0, kRingBox, 100, 100, 1, 1, 0, 103, 103, 105, 105)) << "across the hole";
    EXPECT_TRUE(ring_->CollideLine(0, kRingBox, 100, 100, 1, 1, 0, 101, 103, 106, 105));
    EXPECT_TRUE(ring_->CollideLine(0, kRingBox, 100, 100, 1, 1, 0, 103, 100, 105, 100)) << "along the top row";
    // Turned by a quarter about its corner (its origin), the ring lies up and to the right of it.
    EXPECT_TRUE(ring_->CollidePoint(0, kRingBox, 100, 100, 1, 1, 90, 100, 93));
    // To find the pixel, the offset from the origin is turned back: (4, -4) becomes pixel (4, 4),
    // inside the hole, while (0, -7) above becomes pixel (7, 0) of the solid top row.
    EXPECT_FALSE(ring_->CollidePoint(0, kRingBox, 100, 100, 1, 1, 90, 104, 96)) << "the turned hole";
}

TEST_F(PlacedFrames, FramesWithHolesMissWhenTheirSolidPixelsDoNotMeet) {
    // The dot's one solid pixel sits in the middle of the ring's hole: the boxes overlap, the
    // masks do not.
    struct Case {
        const char* name;
        float dotX, dotY, angle;
        bool hit;
    };
    // At (103, 103) the dot's solid pixel lies on ring pixel (4, 4), which is clear; at (100, 100)
    // it lies on (1, 1), which is solid. Turned by 30 degrees, its centre moves to about (105.05,
    // 103.55), over pixel (5, 3), still in the hole.
    const Case cases[] = {
        {"dot in the hole", 103, 103, 0, false},
        {"dot on the ring", 100, 100, 0, true},
        {"both turned, dot in the hole", 103, 103, 30, false},
    };
    for (const Case& c : cases) {
        const SpriteInstance ring{ring_, 0, kRingBox, 100, 100, 1, 1, 0};
        const SpriteInstance dot{dot_, 0, {c.dotX, c.dotY, c.dotX + 2, c.dotY + 2}, c.dotX, c.dotY, 1, 1, c.angle};
        EXPECT_EQ(CSprite::CollideSprite(ring, dot), c.hit) << c.name;
        EXPECT_EQ(CSprite::CollideSpriteInteger(ring, dot), c.hit) << c.name << ", whole pixels";
        // The answer must not depend on which sprite comes first, although the two masks differ in
        // size.
        EXPECT_EQ(CSprite::CollideSprite(dot, ring), c.hit) << c.name << ", the other way round";
    }
    const SpriteInstance ring{ring_, 0, kRingBox, 100, 100, 1, 1, 0};
    EXPECT_FALSE(CSprite::CollideSprite(ring, {nullptr, 0, kRingBox, 100, 100, 1, 1, 0})) << "no second sprite";
    EXPECT_FALSE(CSprite::CollideSprite(ring, {ring_, 0, kRingBox, 100, 100, 0, 1, 0})) << "a zero scale";
}

// A damaged manual box far beyond the frame: the tests visit only pixels of the frame.
TEST_F(SpriteCollisionTest, ABoxBeyondTheFrameReadsNothingOutsideTheMask) {
    SpriteDef wide = MaskedSprite("spr_wide", {"#...", "....", "....", "...#"});
    wide.bboxLeft = -100000, wide.bboxTop = -100000, wide.bboxRight = 100000, wide.bboxBottom = 100000;
    ASSERT_TRUE(Load({wide}));
    const CSprite& sprite = *Sprite_Get(0);
    // Walking this box pixel by pixel would mean some 4 * 10^10 steps, so the tests have to cut
    // the area to the 4 x 4 frame first.
    const SpriteBox box{-100000, -100000, 100000, 100000};
    EXPECT_TRUE(sprite.CollideRectangle(0, box, 0, 0, 1, 1, 0, box));
    EXPECT_FALSE(sprite.CollideRectangle(0, box, 0, 0, 1, 1, 0, {1, 1, 2, 2}));
    // Scaled by 3 the frame is 12 pixels wide, so even turned it ends short of (20, 20).
    EXPECT_FALSE(sprite.CollideRectangle(0, box, 0, 0, 3, 3, 10, {20, 20, 5000, 5000}));
    EXPECT_FALSE(sprite.CollideEllipse(0, box, 0, 0, 1, 1, 0, {-500, -500, -10, -10}));
    EXPECT_FALSE(sprite.CollideLine(0, box, 0, 0, 1, 1, 0, -50000, 7, 50000, 9));
    const SpriteInstance a{&sprite, 0, box, 0, 0, 1, 1, 0};
    // Shifted by 2, b is solid at (2, 2) and (5, 5) while a is solid at (0, 0) and (3, 3), so
    // nothing meets. A shift of 3 puts b's first pixel on a's last.
    const SpriteInstance b{&sprite, 0, box, 2, 2, 1, 1, 0};
    EXPECT_FALSE(CSprite::CollideSprite(a, b));
    EXPECT_FALSE(CSprite::CollideSpriteInteger(a, b));
    EXPECT_TRUE(CSprite::CollideSprite(a, {&sprite, 0, box, 3, 3, 1, 1, 0})) << "corner pixel on corner pixel";
}

}  // namespace

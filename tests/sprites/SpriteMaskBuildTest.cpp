/*
 * Checks how a run-time sprite gets its collision masks and bounding box from its bitmaps, and how
 * run-length streams become masks. Frames fills the sprite from rows of text, a test then calls
 * one of the sprite's mask or box methods, and Mask and Box turn the result back into text and
 * edges for comparison. The sprite is built directly, without the sprite table, so fields that
 * loading would fill are set by the tests where they matter.
 */
#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/textures/TexturePages.h"
#include "sprites/Sprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A sprite made at run time: frames of 32-bit bitmaps drawn from rows of text, '#' opaque,
// '+' alpha 1, '.' clear.
class SpriteMaskBuildTest : public ::testing::Test {
protected:
    // The caller receives a new bitmap and has to hand it over or delete it. The first row gives
    // the width, so there must be at least one row and the rows must be equally long.
    static CBitmap32* Bitmap(const std::vector<std::string>& rows) {
        auto* bitmap = new CBitmap32(int32_t(rows[0].size()), int32_t(rows.size()), 0);
        int32_t bytes = 0;
        uint32_t* bits = bitmap->GetBits(&bytes);
        // Rows follow each other without padding, so pixel (x, y) is at y * width + x. Alpha is
        // the top byte: 0x01FFFFFF is white with alpha 1, the faintest pixel that is not clear.
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                bits[y * rows[0].size() + x] = rows[y][x] == '#' ? 0xFFFFFFFF : rows[y][x] == '+' ? 0x01FFFFFF : 0;
        return bitmap;
    }

    // The first frame sets the sprite's size. Bitmaps are appended while frameCount is
    // overwritten, so this is meant to be called once per sprite.
    void Frames(const std::vector<std::vector<std::string>>& frames) {
        sprite.width = int32_t(frames[0][0].size());
        sprite.height = int32_t(frames[0].size());
        for (const auto& rows : frames) sprite.bitmaps.push_back(Bitmap(rows));
        sprite.frameCount = int32_t(frames.size());
    }

    // Frame f of the sprite's mask as rows of text.
    std::vector<std::string> Mask(int32_t frame) const {
        const uint8_t* mask = sprite.GetMaskBits(frame);
        std::vector<std::string> rows;
        for (int32_t y = 0; y < sprite.height; ++y) {
            rows.emplace_back();
            // The null test is needed because TestMaskBit calls a frame without a mask solid; here
            // a missing mask has to read as clear.
            for (int32_t x = 0; x < sprite.width; ++x) rows.back() += mask && sprite.TestMaskBit(x, y, mask) ? '#' : '.';
        }
        return rows;
    }

    SpriteBox Box() const { return {sprite.bboxLeft, sprite.bboxTop, sprite.bboxRight, sprite.bboxBottom}; }

    CSprite sprite;
};

void ExpectBox(const SpriteBox& actual, const SpriteBox& expected, const char* what) {
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

TEST_F(SpriteMaskBuildTest, PreciseMasksComeFromEachFrameAndOutrankTheFileMasks) {
    Frames({{"#...", ".#..", "...."}, {"....", "....", "...#"}});
    // Four pixels fit in one byte, so this is one mask of three rows with every pixel solid. It
    // differs from both bitmaps, which shows which source was used.
    const uint8_t fileMask[3] = {0xF0, 0xF0, 0xF0};
    sprite.fileMasks = fileMask;
    sprite.fileMaskCount = 1;
    sprite.BuildMasks();
    EXPECT_TRUE(sprite.masksOwned);
    EXPECT_EQ(Mask(0), (std::vector<std::string>{"#...", ".#..", "...."}));
    EXPECT_EQ(Mask(1), (std::vector<std::string>{"....", "....", "...#"}));
    EXPECT_EQ(Mask(-1), Mask(1)) << "frames wrap";
    // Once the sprite is no longer precise, building drops the masks made from the bitmaps, and
    // lookups fall back to the file mask.
    sprite.collisionKind = SPRITE_COLLISION_BOX;
    sprite.BuildMasks();
    EXPECT_TRUE(sprite.masks.empty()) << "only precise sprites build masks";
    EXPECT_EQ(sprite.GetMaskBits(0), fileMask);
    // The file mask is a local array that ends before the sprite does, so the pointer is taken
    // away first.
    sprite.fileMasks = nullptr;
}

TEST_F(SpriteMaskBuildTest, SmallerFrameBitmapLeavesTheRestClear) {
    Frames({{"....", "....", "...."}});
    // The bitmap is replaced by hand, so the old one has to be deleted here. The sprite keeps its
    // 4 x 3 size, and the new bitmap covers only the upper left 2 x 2.
    delete sprite.bitmaps[0];
    sprite.bitmaps[0] = Bitmap({"##", "##"});
    sprite.BuildMasks();
    EXPECT_EQ(Mask(0), (std::vector<std::string>{"##..", "##..", "...."}));
}

TEST_F(SpriteMaskBuildTest, BoxModesOfTheCollisionMask) {
    struct Case {
        const char* what;
        int32_t mode;
        SpriteBox given;
        uint32_t tolerance;
        SpriteBox expected;
    };
    // A pixel counts when its alpha is greater than the tolerance, held in the top byte. At 0 the
    // '+' at (2, 1) counts and, with the '#' at (1, 2) and (3, 2), gives {1, 1, 3, 2}. At 255 even
    // opaque pixels fail and the box falls to zeros. Edges name the last pixel, so the full 5 x 4
    // image ends at (4, 3).
    const Case cases[] = {
        {"automatic counts alpha 1 at tolerance 0", 0, {}, 0, {1, 1, 3, 2}},
        {"automatic at tolerance 255 finds nothing", 0, {}, 255u << 24, {0, 0, 0, 0}},
        {"full image", 1, {}, 0, {0, 0, 4, 3}},
        {"manual held to the image", 2, {-5, -5, 1000, 1000}, 0, {0, 0, 4, 3}},
        {"manual inside", 2, {1, 2, 3, 3}, 0, {1, 2, 3, 3}},
    };
    Frames({{".....", "..+..", ".#.#.", "....."}, {".....", ".....", ".....", "....."}});
    for (const Case& c : cases) {
        sprite.SetCollisionMask(true, c.mode, c.given, 1, c.tolerance);
        ExpectBox(Box(), c.expected, c.what);
        EXPECT_EQ(sprite.bboxMode, c.mode) << c.what;
        EXPECT_TRUE(sprite.masks.empty()) << "a rectangle makes no masks: " << c.what;
    }
}

TEST_F(SpriteMaskBuildTest, ManualBoxOnALargeSprite) {
    sprite.width = sprite.height = 32;
    // Without any bitmap the manual box is still held to the sprite's size, so 1000 becomes 31.
    sprite.SetCollisionMask(true, 2, {-5, -5, 1000, 1000}, 1, 0);
    ExpectBox(Box(), {0, 0, 31, 31}, "clamped");
}

TEST_F(SpriteMaskBuildTest, ShapesOverTheBox) {
    const std::vector<std::string> blank(10, std::string(10, '.'));
    // The bitmap is blank, so the solid pixels below can come only from the shape laid over the
    // box.
    Frames({blank});
    sprite.SetCollisionMask(true, 1, {}, 2, 0);
    const std::vector<std::string> ellipse = Mask(0);
    // The sum of squares is (4.5 / 5)^2 + (0.5 / 5)^2 = 0.82, below 1. The corner gives 1.62 and
    // stays clear.
    EXPECT_EQ(ellipse[4][0], '#') << "pixel (0, 4) lies inside rx = 5 around 4.5";
    EXPECT_EQ(ellipse[0][0], '.');
    sprite.SetCollisionMask(true, 1, {}, 3, 0);
    const std::vector<std::string> diamond = Mask(0);
    EXPECT_EQ(diamond[4][4], '#');
    EXPECT_EQ(diamond[0][1], '.');
    // Here 0.5 / 5 + 4.5 / 5 = 1, and a pixel on the border does not count. One row lower the sum
    // is 0.1 + 0.7 = 0.8, which is inside.
    EXPECT_EQ(diamond[0][4], '.') << "|x - cx| / rx + |y - cy| / ry is exactly 1";
    EXPECT_EQ(diamond[1][4], '#');
}

TEST_F(SpriteMaskBuildTest, JoinedMasksCarryTheFirstFrame) {
    Frames({{"#..", "..."}, {"...", "..#"}});
    // With the first argument false, frame 1 is solid where either frame is: (0, 0) from the first
    // and (2, 1) from its own. The second call rebuilds from the bitmaps, so nothing of the joined
    // mask remains.
    sprite.SetCollisionMask(false, 1, {}, 0, 0);
    EXPECT_EQ(Mask(1), (std::vector<std::string>{"#..", "..#"}));
    sprite.SetCollisionMask(true, 1, {}, 0, 0);
    EXPECT_EQ(Mask(1), (std::vector<std::string>{"...", "..#"}));
}

TEST_F(SpriteMaskBuildTest, AutomaticBoxCropsOwnedPageEntries) {
    Frames({{"....", ".##.", "...."}, {"....", "....", "...."}});
    // The entries must exist before the automatic box is set, because that step is what crops
    // them.
    sprite.BuildPageEntries();
    sprite.SetCollisionMask(true, 0, {}, 1, 0);
    // The solid pixels span columns 1 to 2 of row 1, so the crop is 2 x 1 at (1, 1). The offset
    // records what was cut away and the original width stays 4, so the frame can still be placed
    // as before.
    const TexturePageEntry cropped = TexturePageEntry_Read(sprite.pageEntries[0]);
    EXPECT_EQ(cropped.x, 1);
    EXPECT_EQ(cropped.y, 1);
    EXPECT_EQ(cropped.xOffset, 1);
    EXPECT_EQ(cropped.cropWidth, 2);
    EXPECT_EQ(cropped.cropHeight, 1);
    EXPECT_EQ(cropped.originalWidth, 4);
    // A blank frame keeps a 1 x 1 crop at offset 0 rather than an empty one.
    const TexturePageEntry empty = TexturePageEntry_Read(sprite.pageEntries[1]);
    EXPECT_EQ(empty.cropWidth, 1);
    EXPECT_EQ(empty.cropHeight, 1);
    EXPECT_EQ(empty.xOffset, 0);
}

TEST_F(SpriteMaskBuildTest, DataFileAndVectorSpritesKeepTheirMasks) {
    Frames({{"##", "##"}});
    uint8_t entry[TEXTURE_PAGE_ENTRY_BYTES] = {};
    sprite.pageEntries.push_back(entry);  // not owned: a data-file sprite
    sprite.SetCollisionMask(true, 1, {}, 0, 0);
    EXPECT_TRUE(sprite.masks.empty());
    EXPECT_EQ(sprite.bboxMode, 0);
    // The borrowed entry is removed so that the next refusal can rest on the sprite's type alone.
    sprite.pageEntries.clear();
    sprite.type = SPRITE_TYPE_VECTOR;
    sprite.SetCollisionMask(true, 1, {}, 0, 0);
    EXPECT_TRUE(sprite.masks.empty());
}

TEST_F(SpriteMaskBuildTest, RunLengthMasks) {
    sprite.width = 10, sprite.height = 2;
    // 15 solid pixels cross the end of row 0; a run past the last pixel is cut; the second stream
    // ends early and leaves the rest clear.
    const uint8_t across[] = {0x80 | 14, 0x03, 0x80 | 100};
    const uint8_t shortStream[] = {0x01, 0x80 | 1};
    const uint8_t* streams[] = {across, shortStream};
    const int32_t sizes[] = {3, 2};
    // The high bit marks a solid run, and the low seven bits hold its length less one. The first
    // stream gives 15 solid and 4 clear pixels, then a run of 101 of which only pixel 19 remains.
    // Runs ignore row ends, so 5 of the first 15 fall in row 1.
    sprite.DecodeVectorMasks(streams, sizes, 2);
    EXPECT_EQ(Mask(0), (std::vector<std::string>{"##########", "#####....#"}));
    EXPECT_EQ(Mask(1), (std::vector<std::string>{"..##......", ".........."}));
    sprite.collisionKind = SPRITE_COLLISION_BOX;
    sprite.DecodeVectorMasks(streams, sizes, 2);
    EXPECT_TRUE(sprite.masks.empty());
}

TEST_F(SpriteMaskBuildTest, BoxModeChanges) {
    Frames({{"....", ".#..", "...."}});
    sprite.ComputeBBox();
    ExpectBox(Box(), {1, 1, 1, 1}, "automatic");
    // An unknown mode is ignored, and both the mode and the box stay as they were.
    sprite.SetBBoxMode(3);
    EXPECT_EQ(sprite.bboxMode, 0);
    ExpectBox(Box(), {1, 1, 1, 1}, "mode 3 changes nothing");
    sprite.SetManualBBox(0, 0, 2, 2);
    ExpectBox(Box(), {1, 1, 1, 1}, "a manual box waits for manual mode");
    sprite.SetBBoxMode(1);
    ExpectBox(Box(), {0, 0, 3, 2}, "full");
    // Manual mode has to be on before the box is given; the same call had no effect in automatic
    // mode above.
    sprite.SetBBoxMode(2);
    sprite.SetManualBBox(0, 0, 2, 2);
    ExpectBox(Box(), {0, 0, 2, 2}, "manual");
    sprite.transparent = false;
    sprite.SetBBoxMode(0);
    ExpectBox(Box(), {1, 1, 1, 1}, "bitmaps decide in automatic mode, transparent or not");
}

}  // namespace

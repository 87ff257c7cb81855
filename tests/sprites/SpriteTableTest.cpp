#include "SpriteWorld.h"

#include <string>

namespace {

using datafile::SpriteDef;

class SpriteTableTest : public SpriteWorld {};

TEST_F(SpriteTableTest, RecordsInEveryLayoutGiveTheirFields) {
    struct Case {
        const char* name;
        bool extended;
        int32_t version;
        bool format2;
        int32_t frames;       // written
        int32_t framesRead;   // read back
        float speed;          // read back
    };
    const Case cases[] = {
        {"plain layout", false, 0, true, 3, 3, 30},
        {"plain layout of an older game", false, 0, false, 3, 3, 30},
        {"extended version 1", true, 1, true, 4, 4, 12},
        {"extended version 2", true, 2, true, 4, 4, 12},
        {"extended version 3", true, 3, true, 4, 4, 12},
        {"extended without speeds or a frame count", true, 3, false, 4, 0, 30},
    };
    for (const Case& c : cases) {
        SpriteDef sprite;
        sprite.name = "spr_a";
        sprite.width = 20;
        sprite.height = 10;
        sprite.bboxLeft = 2, sprite.bboxTop = 3, sprite.bboxRight = 17, sprite.bboxBottom = 8;
        sprite.bboxMode = SPRITE_BBOX_MANUAL;
        sprite.collisionKind = SPRITE_COLLISION_ROTATED;
        sprite.originX = 5, sprite.originY = 6;
        sprite.extended = c.extended;
        sprite.version = c.version;
        sprite.frameCount = c.frames;
        sprite.playbackSpeed = 12;
        sprite.playbackSpeedType = SPRITE_SPEED_FRAMES_PER_GAME_FRAME;
        sprite.masks = {std::vector<uint8_t>(3 * 10, 0xff)};
        ASSERT_TRUE(Load({sprite}, c.format2)) << c.name;
        const CSprite* read = Sprite_Get(0);
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_EQ(read->width, 20) << c.name;
        EXPECT_EQ(read->height, 10) << c.name;
        EXPECT_EQ(read->bboxLeft, 2) << c.name;
        EXPECT_EQ(read->bboxTop, 3) << c.name;
        EXPECT_EQ(read->bboxRight, 17) << c.name;
        EXPECT_EQ(read->bboxBottom, 8) << c.name;
        EXPECT_EQ(read->bboxMode, SPRITE_BBOX_MANUAL) << c.name;
        EXPECT_EQ(read->collisionKind, SPRITE_COLLISION_ROTATED) << c.name;
        EXPECT_EQ(read->originX, 5) << c.name;
        EXPECT_EQ(read->originY, 6) << c.name;
        EXPECT_EQ(read->frameCount, c.framesRead) << c.name;
        EXPECT_EQ(read->playbackSpeed, c.speed) << c.name;
        EXPECT_EQ(read->fileMaskCount, 1) << c.name << ": the mask count follows the frame list";
        EXPECT_EQ(read->GetMaskBits(2), read->GetMaskBits(0)) << c.name << ": one mask serves every frame";
        EXPECT_EQ(Sprite_GetFrameCount(0), c.framesRead) << c.name;
    }
}

TEST_F(SpriteTableTest, SlotsNamesAndKinds) {
    SpriteDef bitmap;
    bitmap.name = "spr_bitmap";
    SpriteDef hole;
    hole.empty = true;
    SpriteDef skeleton;
    skeleton.name = "spr_skeleton";
    skeleton.type = SPRITE_TYPE_SKELETON;
    SpriteDef sliced;
    sliced.name = "spr_sliced";
    sliced.hasNineSlice = true;
    sliced.nineSlice = {4, 5, 6, 7, true, {0, 1, 2, 3, 4}};
    ASSERT_TRUE(Load({bitmap, hole, skeleton, sliced}));
    EXPECT_EQ(Sprite_Count(), 3);
    EXPECT_EQ(Sprite_Get(1), nullptr);
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_FALSE(Sprite_Exists(-1));
    EXPECT_FALSE(Sprite_Exists(4));
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(2), "spr_skeleton");
    EXPECT_EQ(Sprite_Find("spr_sliced"), 3);
    EXPECT_EQ(Sprite_Find("spr_missing"), -1);
    EXPECT_EQ(Sprite_Get(3)->index, 3);
    EXPECT_EQ(Sprite_Get(2)->frameCount, SPRITE_SKELETON_FRAMES);
    EXPECT_EQ(Sprite_GetFrameCount(2), 1) << "a skeleton sprite without skeleton data";
    EXPECT_EQ(Sprite_GetFrameCount(1), 0);
    const CNineSliceData* slices = Sprite_Get(3)->nineSlice;
    ASSERT_NE(slices, nullptr);
    EXPECT_EQ(slices->left, 4);
    EXPECT_EQ(slices->bottom, 7);
    EXPECT_TRUE(slices->enabled);
    EXPECT_EQ(slices->tileModes[4], 4);
    EXPECT_EQ(Sprite_Get(0)->nineSlice, nullptr);
}

TEST_F(SpriteTableTest, DamagedRecordsAreRefused) {
    struct Case {
        const char* name;
        SpriteDef sprite;
    };
    SpriteDef unknownVersion;
    unknownVersion.version = 4;
    SpriteDef unknownType;
    unknownType.type = 7;
    SpriteDef missingMasks;  // claims two masks, holds one
    missingMasks.masks = {std::vector<uint8_t>(2 * 16, 0)};
    SpriteDef maskWithoutPixels;
    maskWithoutPixels.width = 0;
    maskWithoutPixels.masks = {std::vector<uint8_t>(16, 0)};
    SpriteDef negativeFrames;
    negativeFrames.frameCount = -3;
    const Case cases[] = {
        {"record version 4", unknownVersion},
        {"sprite type 7", unknownType},
        {"masks without width", maskWithoutPixels},
        {"a negative frame count", negativeFrames},
    };
    for (const Case& c : cases) EXPECT_FALSE(Load({c.sprite})) << c.name;
    // The mask count names one more mask than the file holds.
    ASSERT_TRUE(Load({missingMasks}));
    std::vector<uint8_t> bytes = bytes_;
    const size_t maskCount = bytes.size() - 2 * 16 - 4;
    bytes[maskCount] = 2;
    GameDataView file(bytes.data(), uint32_t(bytes.size()));
    uint64_t at = 8;
    GameDataChunk chunk;
    while (file.NextChunk(&at, &chunk) && chunk.tag != ChunkTag("SPRT")) {
    }
    ASSERT_EQ(chunk.tag, ChunkTag("SPRT"));
    EXPECT_FALSE(Sprite_Load(chunk, true)) << "a mask past the end of the file";
}

}  // namespace

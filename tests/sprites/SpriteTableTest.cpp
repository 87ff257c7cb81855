/*
 * Checks how sprite records are read from a data file into the sprite table, and how the table
 * looks up, adds and deletes sprites. A test fills SpriteDef values, and Load from the SpriteWorld
 * fixture writes them as a file image in bytes_ and reads that image back. For damaged input a
 * test changes some of those bytes, walks to the SPRT chunk and calls Sprite_Load on it directly.
 * Slot numbers follow the order of the definitions, which is why the lookups use plain indices.
 */
#include "SpriteWorld.h"

#include "datafile/VectorPayload.h"

#include "graphics/textures/TexturePages.h"
#include "sprites/SkeletonScramble.h"
#include "runtime/ReportCapture.h"

#include <algorithm>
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
    // Speeds of 30 are the default for layouts that do not store one; 12 comes back only when the
    // record holds it. The last case writes 4 frames but reads 0, because that layout has no frame
    // count to read.
    const Case cases[] = {
        {"plain layout", false, 0, true, 3, 3, 30},
        {"plain layout of an older game", false, 0, false, 3, 3, 30},
        {"plain layout with its count in a word", false, -1, true, 3, 3, 30},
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
        // Version -1 is only this table's sign for the plain layout with a count word; the plain
        // cases do not use it as an extended version.
        sprite.plainCountWord = c.version < 0;
        sprite.version = c.version;
        sprite.frameCount = c.frames;
        sprite.playbackSpeed = 12;
        sprite.playbackSpeedType = SPRITE_SPEED_FRAMES_PER_GAME_FRAME;
        // A row of 20 pixels takes (20 + 7) / 8 = 3 bytes, and the sprite has 10 rows.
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
        // A reader that stepped wrongly over the frame list would take this count from the wrong
        // place.
        EXPECT_EQ(read->fileMaskCount, 1) << c.name << ": the mask count follows the frame list";
        // Equal pointers are expected, not just equal bytes: frame 2 is mapped back to the single
        // mask.
        EXPECT_EQ(read->GetMaskBits(2), read->GetMaskBits(0)) << c.name << ": one mask serves every frame";
        EXPECT_EQ(Sprite_GetFrameCount(0), c.framesRead) << c.name;
    }
}

TEST_F(SpriteTableTest, SlotsNamesAndKinds) {
    SpriteDef bitmap;
    bitmap.name = "spr_bitmap";
    SpriteDef hole;
    // An empty definition still takes up a slot, so the sprites behind it keep their positions.
    hole.empty = true;
    SpriteDef skeleton;
    skeleton.name = "spr_skeleton";
    skeleton.type = SPRITE_TYPE_SKELETON;
    SpriteDef sliced;
    sliced.name = "spr_sliced";
    sliced.hasNineSlice = true;
    sliced.nineSlice = {4, 5, 6, 7, true, {0, 1, 2, 3, 4}};
    ASSERT_TRUE(Load({bitmap, hole, skeleton, sliced}));
    // The count covers the slots in use, not the length of the table: 4 slots with one hole give
    // 3, while index 3 is still valid.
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
    // The stored frame count is a fixed placeholder for skeletons, so this query has to answer
    // from elsewhere and falls back to 1.
    EXPECT_EQ(Sprite_GetFrameCount(2), 1) << "a skeleton sprite without skeleton data";
    EXPECT_EQ(Sprite_GetFrameCount(1), 0);
    const CNineSliceData* slices = Sprite_Get(3)->nineSlice;
    ASSERT_NE(slices, nullptr);
    EXPECT_EQ(slices->left, 4);
    EXPECT_EQ(slices->bottom, 7);
    EXPECT_TRUE(slices->enabled);
    EXPECT_EQ(slices->tilemode[4], 4);
    EXPECT_EQ(Sprite_Get(0)->nineSlice, nullptr);
}

TEST_F(SpriteTableTest, DamagedRecordsAreRefused) {
    struct Case {
        const char* name;
        SpriteDef sprite;
    };
    SpriteDef unknownVersion;
    unknownVersion.version = 4;
    // Each definition starts from defaults and gets one bad value, so a refusal points to that
    // value.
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
    // Load itself has to return false here, as these faults can be written directly through the
    // definition.
    for (const Case& c : cases) EXPECT_FALSE(Load({c.sprite})) << c.name;
    // The mask count names one more mask than the file holds.
    ASSERT_TRUE(Load({missingMasks}));
    // The bytes are copied before they are changed, so bytes_ still matches the sprites that were
    // loaded from it.
    std::vector<uint8_t> bytes = bytes_;
    // The mask is the last thing in the file: 16 rows of 2 bytes, with the 4-byte count just
    // before them. Setting the count's low byte to 2 makes the reader look for 32 more bytes
    // beyond the end.
    const size_t maskCount = bytes.size() - 2 * 16 - 4;
    bytes[maskCount] = 2;
    GameDataView file(bytes.data(), uint32_t(bytes.size()));
    uint64_t at = 8;
    GameDataChunk chunk;
    // The walk starts after the 8-byte file header and stops with chunk holding SPRT. It could
    // also stop because the chunks ran out, hence the tag check that follows.
    while (file.NextChunk(&at, &chunk) && chunk.tag != ChunkTag("SPRT")) {
    }
    ASSERT_EQ(chunk.tag, ChunkTag("SPRT"));
    EXPECT_FALSE(Sprite_Load(chunk, true)) << "a mask past the end of the file";
}

// Entries whose x tells them apart.
std::vector<datafile::PageEntryDef> NumberedEntries(int16_t count) {
    std::vector<datafile::PageEntryDef> entries(size_t(count), datafile::PageEntryDef{});
    for (int16_t i = 0; i < count; ++i) {
        // An x from 100 upwards cannot be mistaken for the -1 that EntryX returns when there is no
        // entry.
        entries[size_t(i)].x = int16_t(100 + i);
        entries[size_t(i)].xOffset = 2;
        entries[size_t(i)].yOffset = 3;
        entries[size_t(i)].width = 10;
        entries[size_t(i)].height = 12;
    }
    return entries;
}

// A frame's handle is the address of its page record as an integer. Zero for a null entry and -1
// for no texture both come back as -1 here, so tests that must tell them apart compare the handle
// itself.
int16_t EntryX(int64_t handle) {
    return handle > 0 ? TexturePageEntry_Read(reinterpret_cast<const uint8_t*>(handle)).x : int16_t(-1);
}

TEST_F(SpriteTableTest, FramesNameTheirPageEntriesAndWrap) {
    SpriteDef bitmap;
    bitmap.name = "spr_three";
    bitmap.frameCount = 3;
    // The -1 gives the third frame no entry, so a frame that wraps onto it shows up as null.
    bitmap.frameEntries = {0, 1, -1};
    SpriteDef vector;
    vector.name = "spr_vector";
    vector.type = SPRITE_TYPE_VECTOR;
    vector.frameEntries = {0};
    vector.vectorPayload = datafile::VectorPayloadBytes({});
    ASSERT_TRUE(Load({bitmap, vector}, true, NumberedEntries(2)));
    const CSprite* sprite = Sprite_Get(0);
    const struct {
        int32_t frame;
        int16_t entryX;  // -1: a null entry
    } cases[] = {{0, 100}, {1, 101}, {2, -1}, {7, 101}, {-1, -1}, {-2, 101}, {-3, 100}};
    for (const auto& c : cases) EXPECT_EQ(EntryX(sprite->GetFrameTexture(c.frame)), c.entryX) << "frame " << c.frame;
    EXPECT_EQ(Sprite_Get(1)->GetFrameTexture(0), -1) << "a vector sprite";
    EXPECT_EQ(Sprite_Get(1)->pageEntries.size(), 1u) << "vector format 8 names its bitmaps' entries";
    // The bounds come from the entry's offset and size: 2 + 10 = 12 and 3 + 12 = 15.
    const SpriteBox bounds = sprite->GetFrameBounds(1);
    EXPECT_EQ(bounds.left, 2);
    EXPECT_EQ(bounds.top, 3);
    EXPECT_EQ(bounds.right, 12);
    EXPECT_EQ(bounds.bottom, 15);
    // Bounds do not wrap as textures do: frame 3 of three gives zeros.
    EXPECT_EQ(sprite->GetFrameBounds(3).right, 0) << "out of range";
}

TEST_F(SpriteTableTest, RadiusReachesTheFarthestCorner) {
    const struct {
        int32_t size, originX, originY, radius;
    } cases[] = {{32, 16, 16, 23}, {32, 0, 0, 46}, {32, 32, 0, 46}, {10, 3, 4, 10}};
    for (const auto& c : cases) {
        SpriteDef sprite = BoxSprite("spr_box", c.size);
        sprite.originX = c.originX;
        sprite.originY = c.originY;
        ASSERT_TRUE(Load({sprite}));
        EXPECT_EQ(Sprite_Get(0)->maxRadius, c.radius) << c.size << " at " << c.originX << "," << c.originY;
    }
}

TEST_F(SpriteTableTest, DeletedSlotsStayAndNamesAreHashes) {
    // These two names agree in the low 31 bits of their hashes.
    ASSERT_TRUE(Load({BoxSprite("spr_64232", 4), BoxSprite("spr_73307", 4), BoxSprite("spr_other", 4)}));
    // The lookup compares hashes and not the text, so a name can find a sprite that is called
    // something else.
    EXPECT_EQ(Sprite_Find("spr_64232"), 1) << "the later insertion wins for both names";
    EXPECT_EQ(Sprite_Find("spr_73307"), 1);
    EXPECT_TRUE(Sprite_Delete(2));
    // Deleting an empty slot reports false, so a caller can tell that nothing was removed.
    EXPECT_FALSE(Sprite_Delete(2));
    EXPECT_EQ(Sprite_Find("spr_other"), -1);
    EXPECT_STREQ(Sprite_GetName(2), "<undefined>");
    EXPECT_EQ(Sprite_Count(), 2);
    // Adding goes to the end of the table, so an index kept for the deleted sprite cannot come to
    // mean a new one.
    EXPECT_EQ(Sprite_AddEmpty(), 3) << "a deleted slot is not reused";
    EXPECT_STREQ(Sprite_GetName(3), "__newsprite3");
    EXPECT_EQ(Sprite_Find("__newsprite3"), 3);
    EXPECT_EQ(Sprite_Get(3)->index, 3);
}

TEST_F(SpriteTableTest, SkeletonAndSequencePayloadsAreSteppedOver) {
    SpriteDef skeleton;
    skeleton.name = "spr_skeleton";
    skeleton.type = SPRITE_TYPE_SKELETON;
    skeleton.frameEntries = {0, 1};
    // This sprite stands behind the skeleton in the file, so it reads correctly only if the whole
    // skeleton payload was stepped over.
    SpriteDef sequenced = BoxSprite("spr_sequenced", 8);
    sequenced.hasSequence = true;
    for (int32_t version : {0, 3}) {
        skeleton.payloadVersion = version;
        ASSERT_TRUE(Load({skeleton, sequenced}, true, NumberedEntries(2))) << "skeleton data version " << version;
        EXPECT_EQ(Sprite_Get(0)->pageEntries.size(), 2u);
        EXPECT_EQ(Sprite_Get(0)->frameCount, SPRITE_SKELETON_FRAMES);
        EXPECT_NE(Sprite_Get(1)->sequenceRecord, nullptr);
    }
    // A text length that runs past the file.
    skeleton.skeletonJson = "{\"bones\":[]}";
    ASSERT_TRUE(Load({skeleton}));
    std::vector<uint8_t> json(skeleton.skeletonJson.begin(), skeleton.skeletonJson.end());
    // The file holds the text scrambled, so the same change is needed before its bytes can be
    // found there.
    Skeleton_Scramble(json.data(), json.size());
    auto at = std::search(bytes_.begin(), bytes_.end(), json.begin(), json.end());
    ASSERT_NE(at, bytes_.end());
    // Three 4-byte words stand directly before the text, and the text length is the first of them,
    // 12 bytes back.
    const size_t lengthWord = size_t(at - bytes_.begin()) - 3 * 4;  // before the atlas length and page count
    // Only the three low bytes change, so the length becomes 0x00FFFFFF, or 16777215: positive,
    // yet far past the end. This tests the bounds check rather than a check for negative lengths.
    for (size_t i = 0; i < 3; ++i) bytes_[lengthWord + i] = 0xff;
    GameDataView file(bytes_.data(), uint32_t(bytes_.size()));
    uint64_t next = 8;
    GameDataChunk chunk;
    while (file.NextChunk(&next, &chunk) && chunk.tag != ChunkTag("SPRT")) {
    }
    EXPECT_FALSE(Sprite_Load(chunk, true)) << "a skeleton text past the end of the file";
}

TEST_F(SpriteTableTest, AnUnknownSkeletonVersionIsReportedFramed) {
    ReportCapture capture;
    SpriteDef skeleton;
    skeleton.name = "spr_future";
    skeleton.type = SPRITE_TYPE_SKELETON;
    skeleton.payloadVersion = 4;
    // Loading still succeeds with an unknown skeleton version; the problem is only reported, and
    // the sprite keeps its type.
    ASSERT_TRUE(Load({skeleton}));
    std::string text;
    for (const std::string& line : capture.Lines()) text += line;
    const std::string bar(77, '!');
    // The skeleton errors reported earlier in the process follow the sprite's name, then the bars.
    const std::string opening = bar + "\n" + bar + "\nSpine Error Detected: spr_future - ";
    const size_t at = text.find(opening);
    ASSERT_NE(at, std::string::npos) << text;
    // The search starts behind the opening, which has two bars of its own; otherwise those could
    // be taken for the closing pair.
    EXPECT_NE(text.find("\n" + bar + "\n" + bar + "\n", at + opening.size()), std::string::npos) << text;
    EXPECT_EQ(Sprite_Get(0)->type, SPRITE_TYPE_SKELETON);
}

}  // namespace

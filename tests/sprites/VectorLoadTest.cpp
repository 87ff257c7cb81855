/*
 * Builds vector payloads as bytes, loads them and checks the shapes, fills, baked textures, box
 * and masks that result, then checks that damaged payloads are refused. Most tests pass the bytes
 * straight to CSprite::LoadVectorData through the fixture's Load; one goes through a whole data
 * file with Sprites_LoadInto and the global sprite table. The fixture's tests share sprite_ as the
 * target, and a test that loads several good payloads clears it in between. The refusal tests
 * start from a payload known to load and damage one thing at a time.
 */
#include "SpriteWorld.h"
#include "VectorFixtures.h"

#include "graphics/device/DeviceTexture.h"
#include "graphics/textures/TextureTable.h"
#include "sprites/Sprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vectorfixture;

// Holds one sprite, loaded without a sprite record around it. The origin (3, 4) given to
// LoadVectorData is what the box test expects back and measures the radius from.
class VectorLoadTest : public ::testing::Test {
protected:
    void TearDown() override {
        sprite_.Clear();
        GR_Texture_Free_All();
    }
    // The bytes made here are gone once the call returns, so what tests read from sprite_
    // afterwards must be the sprite's own data.
    bool Load(const VectorPayloadDef& payload) { return Load(VectorPayloadBytes(payload)); }
    bool Load(const std::vector<uint8_t>& bytes) { return sprite_.LoadVectorData(bytes.data(), bytes.size(), 3, 4); }

    // Indexes without checks: the shape must be one with a subshape and a list, which bitmap
    // shapes lack, so tests assert that the load succeeded first.
    const VectorPrimitiveList& FirstList(size_t shape) const {
        return sprite_.vectorShapes[shape].subshapes[0].lists[0];
    }
    const VectorFillStyle& FirstFill(size_t shape) const { return sprite_.vectorShapes[shape].subshapes[0].fills[0]; }
    // Pixel (x, y) of a baked gradient's texture as a colour word.
    static uint32_t Pixel(const VectorFillStyle& fill, int32_t x, int32_t y) {
        const DeviceTexture* device = fill.device;
        uint32_t word = 0;
        // Rows follow each other without padding, four bytes a pixel: pixel (31, 31) of a 64-wide
        // texture starts at (31 x 64 + 31) x 4 = 8060.
        std::memcpy(&word, device->pixels + (size_t(y) * size_t(device->width) + size_t(x)) * 4, 4);
        return word;
    }

    CSprite sprite_;
};

TEST_F(VectorLoadTest, TheHeadWordGivesTheFormatAndWhatEachFormatCarries) {
    struct Case {
        int32_t format;
        size_t tables;
        bool extraWord, fringes;
    };
    // One row per format: the length of the JPEG tables, whether a gradient carries its extra
    // word, and whether lists carry fringes.
    for (const Case& c : {Case{8, 16, true, true}, Case{4, 12, false, false}, Case{6, 0, false, true}}) {
        VectorPayloadDef payload = OneFrame(c.format, {SquareShape(1, Gradient(0, 0xFF000000, 0xFFFFFFFF), 0, 0, 400)},
                                            {Object(0, 1)});
        payload.shapes[0].subshapes[0].fills[0].gradientExtra = 77;
        payload.jpegTables.assign(c.tables, 0xAB);
        // Given both an inline image and a page entry, so that each format can show which of the
        // two it carries; the other comes back as -1. The 1 x 1 image needs exactly its four
        // bytes.
        VectorShapeDef bitmap;
        bitmap.kind = 2;
        bitmap.bitmapFormat = 6;
        bitmap.width = bitmap.height = 1;
        bitmap.image = {1, 2, 3, 4};
        bitmap.pageEntry = 5;
        payload.shapes.push_back(bitmap);
        const std::vector<uint8_t> bytes = VectorPayloadBytes(payload);
        // The head's lowest and highest bytes are enough, as the lengths used are below 256.
        // Format 8 with 16 table bytes gives 0x80000010; format 4 gives the bare length, 12,
        // without the top bit.
        const uint32_t head = uint32_t(bytes[0]) | uint32_t(bytes[3]) << 24;
        EXPECT_EQ(head, c.format == 4 ? uint32_t(c.tables) : 0x80000000u | uint32_t(c.tables)) << c.format;
        ASSERT_TRUE(Load(bytes)) << c.format;
        ASSERT_EQ(sprite_.vectorShapes.size(), 2u);
        EXPECT_EQ(FirstFill(0).gradientExtra, c.extraWord ? 77 : -1) << c.format;
        const VectorShapeEntry& image = sprite_.vectorShapes[1];
        EXPECT_EQ(image.pageEntry, c.format >= 8 ? 5 : -1) << c.format;
        EXPECT_EQ(image.texture >= 0, c.format < 8) << "inline bitmaps before format 8";
        EXPECT_EQ(FirstList(0).fillTriangles.size(), 6u) << c.format;
        EXPECT_EQ(FirstList(0).fillAaEdges.size(), c.fringes ? 8u : 0u) << c.format;
        EXPECT_EQ(sprite_.frameCount, 1);
        // The next format must start from an empty sprite, or the shape count and the -1 checks
        // could see leftovers.
        sprite_.Clear();
    }
}

TEST_F(VectorLoadTest, GradientColoursBlendBetweenTheirStops) {
    VectorFillStyle style;
    // Each product is cut to a whole number before the two are added: the top bytes give (0x80 x
    // 128) >> 8 = 0x40 and (0xFF x 128) >> 8 = 0x7F, together 0xBF.
    style.stops = {{0, 0x80402010}, {255, 0xFF804020}};
    // f = 128: each byte is half of each stop's byte.
    EXPECT_EQ(VectorGradient_ColourAt(&style, 128), 0x40201008u + 0x7F402010u);
    EXPECT_EQ(VectorGradient_ColourAt(&style, -5), 0x80402010u) << "clamped to the first stop";
    EXPECT_EQ(VectorGradient_ColourAt(&style, 900), 0xFF804020u) << "clamped to the last stop";
    style.stops = {{100, 0x11111111}, {200, 0x22222222}};
    EXPECT_EQ(VectorGradient_ColourAt(&style, 50), 0x11111111u) << "before the first stop";
    EXPECT_EQ(VectorGradient_ColourAt(&style, 230), 0x22222222u) << "after the last stop";
    // Two stops at the same ratio leave a gap of 0 between them, which could not serve as a
    // divisor for the blend.
    style.stops = {{100, 0x11111111}, {100, 0x22222222}};
    EXPECT_EQ(VectorGradient_ColourAt(&style, 100), 0x11111111u) << "equal ratios take the earlier stop whole";
    // A missing style and a style without stops both give 0, which is fully transparent.
    EXPECT_EQ(VectorGradient_ColourAt(nullptr, 10), 0u);
    style.stops.clear();
    EXPECT_EQ(VectorGradient_ColourAt(&style, 10), 0u);
}

TEST_F(VectorLoadTest, GradientsAreBakedIntoTextures) {
    ASSERT_TRUE(Load(OneFrame(8,
                              {SquareShape(1, Gradient(0, 0xFF000000, 0xFFFFFFFF), 0, 0, 400),
                               SquareShape(2, Gradient(1, 0xFF0000FF, 0xFFFF0000), 0, 0, 400),
                               SquareShape(3, Gradient(7, 0xFF0000FF, 0xFFFF0000), 0, 0, 400)},
                              {Object(0, 1)})));
    const VectorFillStyle& linear = FirstFill(0);
    ASSERT_NE(linear.device, nullptr);
    // The linear texture has one column for each gradient position 0 to 255, so column 128 must
    // equal VectorGradient_ColourAt at 128.
    EXPECT_EQ(linear.device->width, 256);
    EXPECT_EQ(linear.device->height, 1);
    EXPECT_EQ(Pixel(linear, 0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(linear, 255, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(linear, 128, 0), VectorGradient_ColourAt(&linear, 128));

    const VectorFillStyle& radial = FirstFill(1);
    ASSERT_NE(radial.device, nullptr);
    EXPECT_EQ(radial.device->width, 64);
    EXPECT_EQ(Pixel(radial, 31, 31), 0xFF0000FFu) << "the centre is position 0";
    // A corner is about 44.5 pixels from the centre of a 64 x 64 image, while the middle of a side
    // is about 32 away, so the corners lie beyond the gradient's end and take its last colour.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
        EXPECT_EQ(Pixel(radial, x, y), 0xFFFF0000u) << "corner " << x << "," << y << " clamps to 255";

    // The load as a whole still succeeds; the fill is kept, with no texture.
    EXPECT_EQ(FirstFill(2).texture, -1) << "an unknown gradient type gets no texture";
}

// A fill names its bitmap by id, and loading turns that into an index into vectorShapes: id 9
// becomes 0. An id that no shape has gives -1 and the payload still loads, whereas an id that
// belongs to a shape that is not a bitmap makes the load fail, as the refusal test shows.
TEST_F(VectorLoadTest, BitmapFillsFindTheirBitmapAmongTheShapesBeforeThem) {
    VectorShapeDef bitmap;
    bitmap.kind = 2;
    bitmap.id = 9;
    bitmap.pageEntry = 3;
    VectorFillDef found;
    found.kind = 3;
    found.bitmapId = 9;
    VectorFillDef missing = found;
    missing.bitmapId = 10;
    ASSERT_TRUE(Load(OneFrame(8, {bitmap, SquareShape(1, found, 0, 0, 400), SquareShape(2, missing, 0, 0, 400)},
                              {Object(1, 1)})));
    EXPECT_EQ(sprite_.vectorShapes[0].pageEntry, 3);
    EXPECT_EQ(FirstFill(1).bitmapShape, 0);
    EXPECT_EQ(FirstFill(2).bitmapShape, -1) << "no shape with that id";
}

TEST_F(VectorLoadTest, WithoutMasksTheTimelineGivesSizeBoxAndABoxCollision) {
    VectorPayloadDef payload = OneFrame(6, {SquareShape(1, Solid(0xFFFFFFFF), 0, 0, 400)}, {Object(0, 1)});
    // In the order left, right, top, bottom, in twentieths of a pixel: -20 / 20 = -1, 610 / 20 =
    // 30.5, 40 / 20 = 2 and 399 / 20 = 19.95.
    payload.bounds[0] = -20, payload.bounds[1] = 610, payload.bounds[2] = 40, payload.bounds[3] = 399;
    // Set to manual so that the automatic mode checked below must have come from the load.
    sprite_.bboxMode = SPRITE_BBOX_MANUAL;
    ASSERT_TRUE(Load(payload));
    EXPECT_EQ(sprite_.collisionKind, SPRITE_COLLISION_BOX);
    EXPECT_EQ(sprite_.bboxMode, SPRITE_BBOX_AUTOMATIC);
    // The size is taken from the right and bottom edges alone: 30.5 gives 30, where right minus
    // left would be 31.5.
    EXPECT_EQ(sprite_.width, 30) << "trunc(30.5)";
    EXPECT_EQ(sprite_.height, 19);
    EXPECT_FLOAT_EQ(sprite_.bboxLeft, -1);
    EXPECT_FLOAT_EQ(sprite_.bboxRight, 30.5f);
    EXPECT_FLOAT_EQ(sprite_.bboxTop, 2);
    EXPECT_FLOAT_EQ(sprite_.bboxBottom, 19.95f);
    EXPECT_EQ(sprite_.originX, 3);
    EXPECT_EQ(sprite_.maxRadius, 31) << "from (3, 4) to (30.5, 19.95): 31.79, truncated";
    // LoadVectorData was given no record to take a type from, so it is set before the calls that
    // follow.
    sprite_.type = SPRITE_TYPE_VECTOR;
    const SpriteBox frame = sprite_.GetFrameBounds(0);
    EXPECT_EQ(frame.right, 40) << "the frame's own bounds";
    EXPECT_EQ(frame.bottom, 40);
    // Overwritten on purpose, so that the -1 below can come only from ComputeBBox working it out
    // again.
    sprite_.bboxLeft = 5;
    sprite_.ComputeBBox();
    EXPECT_FLOAT_EQ(sprite_.bboxLeft, -1) << "the box comes back from the timeline";
}

TEST_F(VectorLoadTest, MasksComeFromRunLengthData) {
    VectorPayloadDef payload = OneFrame(8, {SquareShape(1, Solid(0xFFFFFFFF), 0, 0, 400)}, {Object(0, 1)});
    payload.maskWidth = 10, payload.maskHeight = 2;
    // The top bit marks a solid run and the low seven bits hold its length less one: 0x89 is 9 + 1
    // = 10 solid pixels. Runs go on across row ends, so these ten fill x 5 to 9 of row 0 and x 0
    // to 4 of row 1, and 5 + 10 + 5 = 20 covers the 10 x 2 mask.
    payload.masks = {{0x04, 0x89, 0x04}};  // 5 clear, 10 solid, 5 clear
    ASSERT_TRUE(Load(payload));
    EXPECT_EQ(sprite_.collisionKind, SPRITE_COLLISION_PRECISE);
    // With masks present the width is the mask's 10, not the 40 pixels of the timeline's bounds.
    EXPECT_EQ(sprite_.width, 10);
    ASSERT_EQ(sprite_.masks.size(), 1u);
    EXPECT_FALSE(sprite_.TestMaskBit(4, 0, sprite_.masks[0].data()));
    EXPECT_TRUE(sprite_.TestMaskBit(5, 0, sprite_.masks[0].data()));
    EXPECT_TRUE(sprite_.TestMaskBit(4, 1, sprite_.masks[0].data()));
    EXPECT_FALSE(sprite_.TestMaskBit(5, 1, sprite_.masks[0].data()));
}

TEST_F(VectorLoadTest, InlineBitmapsDecodeByTheirFormat) {
    auto bitmap = [](int32_t format, int32_t width, int32_t height, std::vector<uint8_t> image,
                     std::vector<uint8_t> palette = {}) {
        VectorShapeDef shape;
        shape.kind = 2;
        shape.bitmapFormat = format;
        shape.width = width, shape.height = height;
        shape.image = std::move(image);
        shape.palette = std::move(palette);
        return shape;
    };
    // Stored bytes b0, b1, b2, b3 become red b2, green b1, blue b0, alpha b3.
    const std::vector<uint8_t> twoPixels = {1, 2, 3, 4, 5, 6, 7, 8};
    // A bitmap that cannot be decoded does not fail the payload: its shape stays in the list, so
    // later indices still hold, and its texture is -1. The fourth bitmap would need 65536 x 8192 x
    // 4 = 2147483648 bytes, one more than a signed 32-bit number can hold.
    ASSERT_TRUE(Load(OneFrame(6,
                              {bitmap(6, 2, 1, twoPixels), bitmap(9, 3, 1, twoPixels),
                               bitmap(5, 2, 2, {0, 1, 0, 0, 1, 7, 0, 0}, {10, 20, 30, 40, 50, 60, 70, 80}),
                               bitmap(6, 65536, 8192, twoPixels), bitmap(12, 1, 1, {1, 2, 3, 4})},
                              {})));
    const VectorShapeEntry& direct = sprite_.vectorShapes[0];
    ASSERT_NE(direct.device, nullptr);
    EXPECT_EQ(direct.width, 2);
    EXPECT_EQ(std::vector<uint8_t>(direct.device->pixels, direct.device->pixels + 8),
              (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
    EXPECT_EQ(sprite_.vectorShapes[1].texture, -1) << "three pixels need 12 bytes";
    const VectorShapeEntry& palette = sprite_.vectorShapes[2];
    ASSERT_NE(palette.device, nullptr);
    // Each two-pixel row takes four bytes, so the indices are 0, 1 and then 1, 7. The palette's
    // eight bytes make two colours, reordered like direct pixels; index 7 has none and gives four
    // zero bytes.
    EXPECT_EQ(std::vector<uint8_t>(palette.device->pixels, palette.device->pixels + 16),
              (std::vector<uint8_t>{30, 20, 10, 40, 70, 60, 50, 80, 70, 60, 50, 80, 0, 0, 0, 0}))
        << "rows padded to words; index 7 lies past the palette";
    EXPECT_EQ(sprite_.vectorShapes[3].texture, -1) << "above the largest image";
    EXPECT_EQ(sprite_.vectorShapes[4].texture, -1) << "unknown format";
}

// A vector sprite record in the data file reads its page entries, then the payload; a damaged
// payload fails the file.
TEST(VectorDataFileTest, TheRecordCarriesThePayloadAfterItsPageEntries) {
    // This test has no fixture, so it calls Sprite_Free itself after each load.
    datafile::SpriteDef vector;
    vector.name = "spr_vector";
    vector.type = SPRITE_TYPE_VECTOR;
    vector.collisionKind = SPRITE_COLLISION_BOX;
    vector.originX = 7;
    vector.frameEntries = {0};
    vector.vectorPayload = VectorPayloadBytes(ClippedScene());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Sprites_LoadInto(bytes, {vector}, true, {datafile::PageEntryDef{}}));
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->pageEntries.size(), 1u);
    EXPECT_EQ(sprite->vectorShapes.size(), 6u);
    ASSERT_TRUE(sprite->vectorFrames);
    EXPECT_EQ(sprite->vectorFrames->frames[0].objects.size(), 5u);
    EXPECT_EQ(sprite->originX, 7) << "a box sprite keeps its record's origin";
    EXPECT_EQ(sprite->bboxRight, 15) << "and its record's box";
    // Freed before the next load replaces bytes, because the sprites in the table point into it.
    Sprite_Free();

    // Takes four bytes off the payload's end while the rest of the record stays well formed, so
    // the refusal must come from reading the payload.
    vector.vectorPayload.resize(vector.vectorPayload.size() - 4);
    EXPECT_FALSE(Sprites_LoadInto(bytes, {vector}, true, {datafile::PageEntryDef{}}));
    Sprite_Free();
}

// Every cut of a good payload, and payloads whose counts or indices point past what they index,
// are refused without keeping anything.
TEST_F(VectorLoadTest, TruncatedAndInconsistentPayloadsAreRefused) {
    const std::vector<uint8_t> good = VectorPayloadBytes(ClippedScene());
    // Shows first that the whole payload loads, so that a refusal below is due to the cut.
    ASSERT_TRUE(Load(good));
    sprite_.Clear();
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // Copied into a vector of its own, so the bytes after the cut are not there to be read by
        // mistake.
        const std::vector<uint8_t> shorter(good.begin(), good.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(Load(shorter)) << "cut at " << cut;
        EXPECT_TRUE(sprite_.vectorShapes.empty() && !sprite_.vectorFrames) << cut;
    }
    EXPECT_FALSE(sprite_.LoadVectorData(nullptr, 0, 0, 0));

    struct Case {
        const char* name;
        std::function<void(VectorPayloadDef&)> damage;
    };
    // Shape 0 is the bitmap, so this is the red square's list: four points, one fill and no line
    // colours. An index of 4, a fill style of 1 and a line style of 0 are therefore each one past
    // the end.
    auto list = [](VectorPayloadDef& p) -> VectorListDef& { return p.shapes[1].subshapes[0].lists[0]; };
    const Case cases[] = {
        {"triangle index", [&](VectorPayloadDef& p) { list(p).fillTriangles[4] = 4; }},
        {"fringe edge index", [&](VectorPayloadDef& p) { list(p).fillAaEdges[7] = 4; }},
        {"fringe edge without its offset", [&](VectorPayloadDef& p) { list(p).fillAaPoints.pop_back(); }},
        {"line triangle index",
         [&](VectorPayloadDef& p) {
             // The line style is made valid by giving it a colour, which leaves triangle index 2,
             // with two line points, as the one thing wrong.
             list(p).lineStyle = 0;
             p.shapes[1].subshapes[0].lineColours = {0xFFFFFFFF};
             list(p).linePoints = {{0, 0}, {1, 1}};
             list(p).lineTriangles = {0, 1, 2};
         }},
        {"fill style index", [&](VectorPayloadDef& p) { list(p).fillStyle = 1; }},
        {"line style index", [&](VectorPayloadDef& p) { list(p).lineStyle = 0; }},
        {"object shape index", [&](VectorPayloadDef& p) { p.frames[0].objects[1].shape = 6; }},
        {"negative object shape index", [&](VectorPayloadDef& p) { p.frames[0].objects[1].shape = -1; }},
        {"bitmap id naming a shape", [&](VectorPayloadDef& p) { p.shapes[5].subshapes[0].fills[0].bitmapId = 1; }},
        {"mask larger than any image",
         [&](VectorPayloadDef& p) {
             // 20000 x 20000 is 400 million pixels, while the data holds a single run of 0x7F + 1
             // = 128 clear ones.
             p.maskWidth = p.maskHeight = 20000;
             p.masks = {{0x7F}};
         }},
        {"mask without a size", [&](VectorPayloadDef& p) { p.masks = {{0x7F}}; }},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that damage does not add up from one case to the next.
        VectorPayloadDef payload = ClippedScene();
        c.damage(payload);
        EXPECT_FALSE(Load(payload)) << c.name;
        EXPECT_TRUE(sprite_.vectorShapes.empty()) << c.name;
    }

    // Counts far beyond the bytes: the shape count, and a list's point count.
    std::vector<uint8_t> huge = good;
    // The largest signed 32-bit value: it passes a test for negative counts, and multiplied by an
    // element size it no longer fits in 32 bits.
    const uint32_t manyShapes = 0x7FFFFFFF;
    std::memcpy(&huge[8], &manyShapes, 4);
    EXPECT_FALSE(Load(huge)) << "shape count";
    VectorPayloadDef payload = ClippedScene();
    std::vector<uint8_t> bytes = VectorPayloadBytes(payload);
    // The first list of shape 1 starts after the head (8), the count (4), the bitmap shape (24),
    // the kind, id, bounds and subshape count (28), the subshape's counts (12) and its solid fill (8).
    const size_t listStart = 8 + 4 + 24 + 28 + 12 + 8;
    // listStart comes to 84, so the point count overwritten here lies at byte 96. The offsets hold
    // for ClippedScene as it stands, with no JPEG tables and the bitmap as its first shape; a
    // change to that scene or to the payload layout must be carried over here.
    std::memcpy(&bytes[listStart + 12], &manyShapes, 4);
    EXPECT_FALSE(Load(bytes)) << "point count";
}

}  // namespace

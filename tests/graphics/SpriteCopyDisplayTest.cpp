// Copies and edits of sprites on a real device: frames read back from texture pages, textures
// copied, merges stretched, alpha taken from another sprite, the placeholder disc, and what the
// information builtins read of page entries.
#include "DisplayFixture.h"
#include "GraphicsCalls.h"

#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/bitmaps/TBitmap.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/ReportCapture.h"
#include "runtime/memory/MemoryManager.h"
#include "sprites/Sprite.h"
#include "sprites/SpritePlaceholder.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Read as a number, a pixel is alpha, blue, green, red from the top byte down, because red is the
// first byte in little-endian memory. That is why red ends in FF and alpha is obtained with a
// shift by 24.
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;

// A 32-bit bitmap whose pixel (x, y) is colour(x, y), bytes red, green, blue, alpha.
TBitmap* MakeBitmap(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& colour) {
    // The caller owns the bitmap and has to delete it, as SpriteOf does.
    TBitmap* bitmap = TBitmap::Create();
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    bitmap->SetPixelKind(BITMAP_32BIT);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = nullptr;
        int32_t stride = 0;
        // Each row's address is asked for separately, so the loop depends neither on the stride
        // nor on the order in which the rows lie in memory.
        bitmap->LockPixels(y, &row, &stride);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = colour(x, y);
            std::memcpy(row + size_t(x) * 4, &pixel, 4);
        }
    }
    return bitmap;
}

// The rows are taken as packed, width pixels apart, and the coordinates are not checked, so they
// must lie within the bitmap. GetBits needs somewhere to put the byte count, which is not used.
uint32_t PixelOf(const CBitmap32* bitmap, int32_t x, int32_t y) {
    int32_t bytes = 0;
    return bitmap->GetBits(&bytes)[size_t(y) * size_t(bitmap->GetWidth()) + size_t(x)];
}

// A run-time sprite of one frame made from the bitmap, its own alpha kept.
std::unique_ptr<CSprite> SpriteOf(int32_t width, int32_t height,
                                  const std::function<uint32_t(int32_t, int32_t)>& colour) {
    auto sprite = std::make_unique<CSprite>();
    TBitmap* bitmap = MakeBitmap(width, height, colour);
    sprite->SetFromBitmap(bitmap, false, false, false, false, 0, 0, true);
    // The sprite is used long after this, so it must not depend on the source bitmap; its frames
    // are in its own bitmaps and textures.
    delete bitmap;
    return sprite;
}

// Leaves a run-time sprite drawing from its textures alone, as a background load leaves it.
void DropBitmaps(CSprite* sprite) {
    // The vector holds plain pointers, so each bitmap is deleted first and the vector emptied
    // after, which leaves no dangling pointers for the sprite to find. Textures and page entries
    // stay.
    for (CBitmap32* bitmap : sprite->bitmaps) delete bitmap;
    sprite->bitmaps.clear();
}

// Reads a whole texture back from the device. The pixels are copied into the vector before the
// returned block, which belongs to the caller, goes back to the memory manager. Four bytes per
// pixel are assumed, so this suits RGBA8 textures only.
std::vector<uint32_t> TexturePixels(int32_t texture) {
    DeviceTexture* device = GR_Texture_Get(texture, false, true, true, false)->device;
    uint8_t* block = GR_D3D_Read_Texture_Pixels(device, 0, 0, device->width, device->height);
    std::vector<uint32_t> pixels(size_t(device->width) * size_t(device->height));
    std::memcpy(pixels.data(), block, pixels.size() * 4);
    MemoryManager_Free(block);
    return pixels;
}

// Looks for the text anywhere in a line, so whatever is put before or after the message does not
// matter.
bool Reported(const ReportCapture& capture, const std::string& text) {
    return std::any_of(capture.Lines().begin(), capture.Lines().end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Provides sprites laid out as if loaded from the data file, next to the run-time ones the tests
// build with SpriteOf. The sprite table is set up after the device and freed before it, so sprites
// in the table can still release their textures.
class SpriteCopyDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        Sprite_Init();
    }
    void TearDown() override {
        Sprite_Free();
        DisplayTest::TearDown();
    }
    // A sprite as the data file gives it: one frame on a 16 x 8 page of the format, trimmed to the
    // 3 x 2 rectangle at (4, 2), which lies at (1, 3) of the untrimmed 6 x 6 image.
    std::unique_ptr<CSprite> PageSprite(int32_t format) {
        // The size follows the format: 16 * 8 pixels take 512 bytes as RGBA8 but 128 as R8.
        const int32_t bytes = 16 * 8 * GR_Surface_Format_Size(format);
        page_.resize(size_t(bytes));
        // Stepping by 7 repeats a byte value only after 256 bytes, which is four rows of RGBA8, so
        // a frame read from a wrong column or a neighbouring row does not match.
        for (size_t i = 0; i < page_.size(); ++i) page_[i] = uint8_t(i * 7 + 1);
        const int32_t texture = GR_Texture_Create_From_Pixels(16, 8, page_.data(), bytes, format);
        const TexturePageEntry entry{4, 2, 3, 2, 1, 3, 3, 2, 6, 6, int16_t(texture)};
        std::memcpy(record_, &entry, sizeof entry);
        auto sprite = std::make_unique<CSprite>();
        // This flag is what makes merging and setting alpha refuse the sprite in the tests below.
        sprite->fromDataFile = true;
        sprite->width = sprite->height = 6;
        sprite->frameCount = 1;
        // The sprite only borrows the entry. record_ belongs to the fixture and outlives both the
        // sprites local to a test and those in the table.
        sprite->pageEntries.push_back(record_);
        return sprite;
    }

    // The page bytes and the record are shared by the whole fixture. A second call of PageSprite
    // rewrites the entry that an earlier sprite still points to, so a test must be done with the
    // first sprite by then.
    std::vector<uint8_t> page_;
    uint8_t record_[TEXTURE_PAGE_ENTRY_BYTES] = {};
};

TEST_F(SpriteCopyDisplayTest, ACopyOfPageFramesReadsThemBackUntrimmedOrSharesAPageItCannotRead) {
    const std::unique_ptr<CSprite> source = PageSprite(SURFACE_RGBA8);
    CSprite copy;
    // Assign alone leaves the copy on the source's page; KeepFramesAsBitmaps then reads the pixels
    // back and gives the copy frames of its own.
    copy.Assign(*source);
    copy.KeepFramesAsBitmaps();
    ASSERT_EQ(copy.bitmaps.size(), 1u);
    const CBitmap32* frame = copy.bitmaps[0];
    ASSERT_EQ(frame->GetWidth(), 6);
    ASSERT_EQ(frame->GetHeight(), 6);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            // Outside the trimmed rectangle the copy must be fully transparent. Inside, the pixel
            // (1, 3) of the frame comes from (4, 2) of the page, which is byte (2 * 16 + 4) * 4 =
            // 144.
            uint32_t expected = 0;
            if (x >= 1 && x < 4 && y >= 3 && y < 5)
                std::memcpy(&expected, &page_[(size_t(y - 3 + 2) * 16 + size_t(x - 1 + 4)) * 4], 4);
            EXPECT_EQ(PixelOf(frame, x, y), expected) << x << ", " << y;
        }
    }
    // The copy now has its own texture and entry. The entry spans the full 6 pixels instead of the
    // trimmed 3, because the transparent border has become part of the image.
    EXPECT_TRUE(copy.pageEntriesOwned);
    ASSERT_EQ(copy.textures.size(), 1u);
    const TexturePageEntry entry = TexturePageEntry_Read(copy.pageEntries[0]);
    EXPECT_EQ(entry.cropWidth, 6);
    EXPECT_EQ(entry.texturePage, copy.textures[0]);

    ReportCapture capture;
    // A one-channel page cannot be turned into 32-bit frames. The copy then keeps pointing at the
    // source's entries without owning them, so it must not free them.
    const std::unique_ptr<CSprite> floats = PageSprite(SURFACE_R8);
    CSprite shared;
    shared.Assign(*floats);
    shared.KeepFramesAsBitmaps();
    EXPECT_TRUE(Reported(capture, "GenerateBitmapDataForFrame() - can't use texture with format surface_r8unorm, "
                                  "must be surface_rgba8unorm"));
    EXPECT_TRUE(shared.bitmaps.empty());
    EXPECT_FALSE(shared.pageEntriesOwned);
    EXPECT_EQ(shared.pageEntries, floats->pageEntries) << "the copy draws from the source's page";
}

// A data-file sprite keeps no bitmaps: its automatic box reads its frames back from their page,
// and keeps none of them.
TEST_F(SpriteCopyDisplayTest, AnAutomaticBoxOfPageFramesComesFromTheirPixels) {
    const std::unique_ptr<CSprite> sprite = PageSprite(SURFACE_RGBA8);
    // Starting from the full box makes the next call a real change of mode, so the result cannot
    // be left over from before.
    sprite->bboxMode = SPRITE_BBOX_FULL;
    sprite->SetBBoxMode(SPRITE_BBOX_AUTOMATIC);
    // The edges are inclusive: columns 1 to 1 + 3 - 1 = 3 and rows 3 to 3 + 2 - 1 = 4. The byte
    // pattern gives the six pixels there alphas of 6, 34, 62, 198, 226 and 254, so none of them
    // counts as empty.
    EXPECT_EQ(sprite->bboxLeft, 1);
    EXPECT_EQ(sprite->bboxTop, 3);
    EXPECT_EQ(sprite->bboxRight, 3);
    EXPECT_EQ(sprite->bboxBottom, 4);
    EXPECT_TRUE(sprite->bitmaps.empty());
}

// The 64 x 64 source is green on its left half and blue on its right.
uint32_t Halves(int32_t x, int32_t) { return x < 32 ? kGreen : kBlue; }

TEST_F(SpriteCopyDisplayTest, MergedFramesTakeTheDestinationsSize) {
    const std::unique_ptr<CSprite> large = SpriteOf(64, 64, Halves);
    const std::unique_ptr<CSprite> small = SpriteOf(32, 32, [](int32_t, int32_t) { return kRed; });
    // Both sprites still have bitmaps, so the new frame is stretched as a bitmap. Halving 64 to 32
    // moves the colour border from x = 32 to x = 16, and the pixels on both sides of it must keep
    // their pure colours.
    small->AddFromSprite(*large);
    ASSERT_EQ(small->frameCount, 2);
    ASSERT_EQ(small->bitmaps.size(), 2u);
    const CBitmap32* added = small->bitmaps[1];
    ASSERT_EQ(added->GetWidth(), 32);
    ASSERT_EQ(added->GetHeight(), 32);
    EXPECT_EQ(PixelOf(added, 15, 20), kGreen);
    EXPECT_EQ(PixelOf(added, 16, 20), kBlue);
    EXPECT_EQ(PixelOf(small->bitmaps[0], 16, 20), kRed);
    EXPECT_EQ(small->textures.size(), 2u);
    EXPECT_EQ(small->pageEntries.size(), 2u);

    // Without bitmaps the textures are copied and the entries scaled to the destination.
    DropBitmaps(large.get());
    const std::unique_ptr<CSprite> pages = SpriteOf(32, 32, [](int32_t, int32_t) { return kRed; });
    // The destination loses its bitmaps as well, so that neither sprite has any and the merge has
    // only textures to work with.
    DropBitmaps(pages.get());
    pages->AddFromSprite(*large);
    ASSERT_EQ(pages->frameCount, 2);
    ASSERT_EQ(pages->textures.size(), 2u);
    // The new frame must have a texture of its own, not the source's. The pixels are copied at
    // their full 64 x 64, and only the entry's crop size of 32 brings the frame down to the
    // destination's size.
    EXPECT_NE(pages->textures[1], large->textures[0]);
    const TexturePageEntry entry = TexturePageEntry_Read(pages->pageEntries[1]);
    EXPECT_EQ(entry.cropWidth, 32);
    EXPECT_EQ(entry.cropHeight, 32);
    EXPECT_EQ(entry.texturePage, pages->textures[1]);
    EXPECT_EQ(TexturePixels(pages->textures[1]), TexturePixels(large->textures[0]));

    ReportCapture capture;
    // A sprite from the data file is refused as the destination: the call reports it and the frame
    // count stays at 1.
    const std::unique_ptr<CSprite> fromFile = PageSprite(SURFACE_RGBA8);
    fromFile->AddFromSprite(*small);
    EXPECT_EQ(fromFile->frameCount, 1);
    EXPECT_TRUE(Reported(capture, "sprite_merge() requires the destination sprite to have been either duplicated or "
                                  "loaded dynamically"));
}

TEST_F(SpriteCopyDisplayTest, AlphaFromAWhiteFrameChangesNothingAndFromABlackOneClearsIt) {
    struct Case {
        uint32_t source;
        uint32_t alpha;
    };
    // The three masks are equally opaque, so the differing results come from their colour: white
    // keeps the target's 255, black gives 0 and the grey 0x60 gives 0x60.
    for (const Case& c : {Case{0xFFFFFFFFu, 255}, Case{0xFF000000u, 0}, Case{0xFF606060u, 0x60}}) {
        const std::unique_ptr<CSprite> target = SpriteOf(8, 8, [](int32_t, int32_t) { return kRed; });
        const std::unique_ptr<CSprite> mask = SpriteOf(4, 4, [&c](int32_t, int32_t) { return c.source; });
        target->SetAlphaFromSprite(*mask);
        // The 4 x 4 mask is laid over the top left of the 8 x 8 target without stretching, so (2,
        // 2) is changed and (6, 6) keeps its alpha.
        EXPECT_EQ(PixelOf(target->bitmaps[0], 2, 2) >> 24, c.alpha) << std::hex << c.source;
        EXPECT_EQ(PixelOf(target->bitmaps[0], 6, 6) >> 24, 255u) << "outside the source frame";
        EXPECT_EQ(TexturePixels(target->textures[0])[2 * 8 + 2] >> 24, c.alpha) << "the texture is made again";
    }
    ReportCapture capture;
    const std::unique_ptr<CSprite> fromFile = PageSprite(SURFACE_RGBA8);
    const std::unique_ptr<CSprite> white = SpriteOf(4, 4, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    // The data-file sprite is tried first as the destination and then as the source, and each role
    // has its own message.
    fromFile->SetAlphaFromSprite(*white);
    white->SetAlphaFromSprite(*fromFile);
    EXPECT_TRUE(Reported(capture, "sprite_set_alpha_from_sprite() requires the destination sprite to have been "
                                  "duplicated"));
    EXPECT_TRUE(Reported(capture, "sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated"));
}

TEST_F(SpriteCopyDisplayTest, ThePlaceholderIsADiscInTheDrawColour) {
    const int32_t index = Sprite_AddEmpty();
    // The disc takes the current draw colour, so the colour is set first to make the centre pixel
    // predictable.
    GR_Draw_Set_Colour(0xFFFFFF);
    EXPECT_EQ(Sprite_SetPlaceholderImage(index), index);
    const CSprite* sprite = Sprite_Get(index);
    ASSERT_EQ(sprite->frameCount, 1);
    EXPECT_EQ(sprite->width, 64);
    EXPECT_EQ(sprite->height, 64);
    // Making the image must not disturb the sprite's identity: its index and name still match its
    // place in the table.
    EXPECT_EQ(sprite->index, index);
    EXPECT_STREQ(sprite->name, Sprite_GetName(index));
    EXPECT_FALSE(sprite->preload);
    const CBitmap32* disc = sprite->bitmaps[0];
    EXPECT_EQ(PixelOf(disc, 32, 32), 0xFFFFFFFFu);
    // The points at (32, 2) and (2, 32) are 30 from the centre and inside a radius of about 32.
    // The corner pixel (1, 1) is 31 away along both axes, nearly 44 in all, and so outside.
    EXPECT_EQ(PixelOf(disc, 32, 2) >> 24, 255u);
    EXPECT_EQ(PixelOf(disc, 2, 32) >> 24, 255u);
    EXPECT_EQ(PixelOf(disc, 1, 1) >> 24, 0u) << "the corners lie outside the disc";
    EXPECT_EQ(PixelOf(disc, 62, 62) >> 24, 0u);
    EXPECT_LE(sprite->bboxLeft, 1) << "the box is the disc's";
    EXPECT_GE(sprite->bboxRight, 62);
}

// Adds calling builtins by name to the sprite fixture, keeping its device, sprite table and
// record_.
class SpriteInfoDisplayTest : public SpriteCopyDisplayTest, public GraphicsCaller {};

TEST_F(SpriteInfoDisplayTest, UvsAndTexturesOfTrimmedFramesAndTheSpritesWithout) {
    // The page sides are powers of two, so the expected quotients are exact and can be compared
    // without a tolerance: 100 / 1024, 50 / 512, 110 / 1024 and 70 / 512. After them come the trim
    // offsets 4 and 6, then the kept parts of the size, 10 / 32 and 20 / 32.
    const int32_t page = GR_Texture_Create_Empty(1024, 512, false, false, SURFACE_RGBA8);
    const TexturePageEntry trimmed{100, 50, 10, 20, 4, 6, 10, 20, 32, 32, int16_t(page)};
    std::memcpy(record_, &trimmed, sizeof trimmed);
    const int32_t index = Sprite_AddEmpty();
    CSprite* sprite = Sprite_Get(index);
    sprite->frameCount = 1;
    sprite->pageEntries.push_back(record_);
    EXPECT_EQ(Numbers("sprite_get_uvs", {double(index), 0.0}),
              (std::vector<double>{0.09765625, 0.09765625, 0.107421875, 0.13671875, 4, 6, 0.3125, 0.625}));
    // The sprite has one frame, so frame 3 comes round to frame 0.
    EXPECT_EQ(Numbers("sprite_get_uvs", {double(index), 3.0}), Numbers("sprite_get_uvs", {double(index), 0.0}))
        << "frames wrap";
    const RValue& texture = Call("sprite_get_texture", {double(index), 0.0});
    EXPECT_EQ(Value_Kind(&texture), VALUE_PTR);
    // The texture handed to the script is the address of the page entry itself, not a copy or a
    // number, so it is valid only as long as the entry is.
    EXPECT_EQ(texture.ptr, static_cast<void*>(record_));

    const int32_t empty = Sprite_AddEmpty();
    // Without frames the answer is the whole texture, untrimmed: corners 0, 0, 1, 1, no offset and
    // full size.
    EXPECT_EQ(Numbers("sprite_get_uvs", {double(empty), 0.0}), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));

    ReportCapture capture;
    // The same empty sprite is given another type to reach each refusal. The texture call answers
    // -1, while the coordinates call returns no array at all.
    Sprite_Get(empty)->type = SPRITE_TYPE_VECTOR;
    EXPECT_EQ(Numbers("sprite_get_texture", {double(empty), 0.0}), (std::vector<double>{-1}));
    EXPECT_TRUE(Reported(capture, "sprite_get_texture: not supported for vector sprites"));
    EXPECT_TRUE(Numbers(Call("sprite_get_uvs", {double(empty), 0.0})).empty()) << "no answer";
    EXPECT_TRUE(Reported(capture, "sprite_get_uvs: not supported for vector sprites"));
    Sprite_Get(empty)->type = SPRITE_TYPE_SKELETON;
    EXPECT_EQ(Numbers("sprite_get_texture", {double(empty), 0.0}), (std::vector<double>{-1}));
    EXPECT_TRUE(Reported(capture, "sprite_get_texture: not supported for skeleton based sprites"));
    Call("sprite_get_texture", {9999.0, 0.0});
    EXPECT_TRUE(Reported(capture, "Trying to get texture from non-existing sprite."));
}

}  // namespace

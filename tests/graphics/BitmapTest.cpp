/*
 * Feeds small images written out as 32-bit words through the loader into bitmaps, then compares
 * the words that come out. Alpha is a word's top byte and red its lowest, so expected values can
 * be read straight from the hex. The bitmap tests go from TBitmap to CBitmap32 and, in one case,
 * back again. The later tests cover damaged TBitmap blocks and the table of built-in images, which
 * has to be set before it is queried. Float bounds are freed with MemoryManager_Free, TBitmaps
 * with delete.
 */
#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/bitmaps/BitmapLoader.h"
#include "graphics/bitmaps/EmbeddedImageTable.h"
#include "graphics/bitmaps/EmbeddedImages.h"
#include "graphics/bitmaps/TBitmap.h"
#include "graphics/images/PngImage.h"
#include "runtime/memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Full alpha and no colour; OR-ing a colour into it gives the expected word of an opaque pixel.
constexpr uint32_t kOpaque = 0xFF000000u;

// A 32-bit TBitmap over the words (rows top to bottom), through the loader as decoded images come.
std::unique_ptr<TBitmap> MakeTBitmap(int32_t width, int32_t height, const std::vector<uint32_t>& words) {
    // The words outlive the loader here, so its pointer stays valid until GetFrame has returned.
    // The frame belongs to the caller, hence the unique_ptr.
    BitmapLoader loader(reinterpret_cast<const uint8_t*>(words.data()), width, height);
    return std::unique_ptr<TBitmap>(loader.GetFrame(0));
}

std::vector<uint32_t> Words(const CBitmap32& bitmap) {
    // GetBits reports its size in bytes, so a 2 x 1 bitmap gives 8 and two words.
    int32_t bytes = 0;
    const uint32_t* pixels = bitmap.GetBits(&bytes);
    return std::vector<uint32_t>(pixels, pixels + bytes / 4);
}

TEST(Bitmap32Test, FilledBitmapTakesTheColourBytesAndIsOpaque) {
    EXPECT_EQ(Words(CBitmap32(2, 1, 0xAB000000u)), (std::vector<uint32_t>{kOpaque, kOpaque})) << "black whatever the top byte";
    // The constructor's colour has red in the third byte, the stored word has it in the lowest:
    // 0x112233 becomes 0x332211, with alpha set to full.
    EXPECT_EQ(Words(CBitmap32(1, 1, 0x00112233u)), std::vector<uint32_t>{0xFF332211u});
    // Sides of zero or less are raised to 1, so this bitmap is 1 x 1 and not invalid.
    const CBitmap32 empty(0, -3, 0);
    EXPECT_EQ(empty.GetWidth(), 1);
    EXPECT_EQ(empty.GetHeight(), 1);
}

TEST(Bitmap32Test, ConvertingMakesOpaqueWhileDirectCopyKeepsAlpha) {
    // Neither alpha is full, so the converting road must change both pixels and the direct one
    // must leave both.
    const auto source = MakeTBitmap(2, 1, {0x00102030u, 0x40506070u});
    CBitmap32 converted, direct;
    converted.ConvertTBitmap(source.get(), false, false);
    direct.InitFromTBitmap(source.get(), false, false);
    EXPECT_EQ(Words(converted), (std::vector<uint32_t>{0xFF102030u, 0xFF506070u}));
    EXPECT_EQ(Words(direct), (std::vector<uint32_t>{0x00102030u, 0x40506070u}));

    // 24-bit sources convert; an 8-bit one stays invalid on both roads.
    TBitmap* rgb = TBitmap::Create();
    // Kind and size are set before the row is locked, since the stride follows from them: two
    // pixels of three bytes give 6, without padding to a multiple of four.
    rgb->SetPixelKind(BITMAP_24BIT);
    rgb->SetWidth(2);
    rgb->SetHeight(1);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    rgb->LockPixels(0, &row, &stride);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(stride, 6);
    std::memcpy(row, "\x01\x02\x03\x04\x05\x06", 6);
    converted.FromTBitmap(rgb, false, false, false);
    EXPECT_EQ(Words(converted), (std::vector<uint32_t>{0xFF030201u, 0xFF060504u}));
    // The last argument picks the direct road, which refuses 24-bit pixels. The bitmap held a good
    // image before, so the refusal must also drop the old contents.
    direct.FromTBitmap(rgb, false, false, true);
    EXPECT_FALSE(direct.IsValid());
    rgb->SetPixelKind(BITMAP_8BIT);
    // The bitmap still holds the 24-bit result at this point; a refused source has to bring its
    // width back to 0.
    converted.InitFromTBitmapConverted(rgb, false, false);
    EXPECT_FALSE(converted.IsValid());
    EXPECT_EQ(converted.GetWidth(), 0);
    delete rgb;
}

TEST(Bitmap32Test, BackgroundRemovalKeysTheBottomLeftColourAndBorrowsNeighbours) {
    // The key is the colour at (0, 1), the bottom left. The source alphas are all 0, so the opaque
    // pixels in the result get their alpha from the conversion.
    const uint32_t m = 0x00FF00FFu, red = 0x000000FFu, blue = 0x00FF0000u;
    const auto source = MakeTBitmap(3, 2, {red, m, blue,  //
                                           m, m, red});
    CBitmap32 bitmap;
    // Keyed pixels get alpha 0 but take a neighbour's colour, so a filtered sample on the edge
    // blends no key colour in.
    bitmap.ConvertTBitmap(source.get(), true, false);
    // (1, 0) takes its left neighbour, (0, 1) its neighbour above, (1, 1) its right neighbour.
    EXPECT_EQ(Words(bitmap), (std::vector<uint32_t>{kOpaque | red, red, kOpaque | blue,  //
                                                    red, red, kOpaque | red}));
}

TEST(Bitmap32Test, SmoothingFadesPixelsBesideTransparency) {
    // 4 x 3: transparent pixels at (0, 0) and (2, 0); (1, 1) has alpha 20 and is left alone.
    std::vector<uint32_t> words(12, 0xFFFFFFFFu);
    // Each fully transparent pixel among the eight neighbours takes 32 off the alpha. (1, 0)
    // touches two, 255 - 64 = 191; (3, 1) touches one diagonally, 255 - 32 = 223. The bottom row
    // touches only (1, 1), whose alpha of 20 does not count as transparent, and stays at 255.
    words[0] = words[2] = 0x00FFFFFFu;
    words[5] = 0x14FFFFFFu;
    const auto source = MakeTBitmap(4, 3, words);
    CBitmap32 bitmap;
    bitmap.InitFromTBitmap(source.get(), false, true);
    const std::vector<uint32_t> alpha = [&] {
        std::vector<uint32_t> a;
        for (uint32_t w : Words(bitmap)) a.push_back(w >> 24);
        return a;
    }();
    EXPECT_EQ(alpha, (std::vector<uint32_t>{0, 191, 0, 223,  //
                                            223, 20, 223, 223,  //
                                            255, 255, 255, 255}));
}

TEST(Bitmap32Test, RegionsStretchAndCopies) {
    std::vector<uint32_t> words(16);
    // Every pixel carries its own index, 4 * y + x, so a result names the source pixels it was
    // taken from.
    for (uint32_t i = 0; i < 16; ++i) words[i] = kOpaque | i;
    const auto source = MakeTBitmap(4, 4, words);
    CBitmap32 bitmap;
    bitmap.InitFromTBitmap(source.get(), false, false);

    CBitmap32 region;
    // The region starts at 4 * 2 + 1 = 9 and takes three pixels from each of two rows: 9 to 11 and
    // 13 to 15.
    region.InitFromRegion(&bitmap, 1, 2, 3, 2);
    EXPECT_EQ(Words(region), (std::vector<uint32_t>{kOpaque | 9, kOpaque | 10, kOpaque | 11, kOpaque | 13, kOpaque | 14, kOpaque | 15}));
    // Rectangles reaching past the right or bottom edge, starting left of the image or with a
    // negative side are refused, not clipped. In the last one x + w would overflow an int32_t, so
    // a plain sum cannot be trusted to catch it.
    const struct {
        int32_t x, y, w, h;
    } outside[] = {{2, 0, 3, 1}, {0, 3, 1, 2}, {-1, 0, 2, 2}, {0, 0, -1, 1}, {2147483647, 0, 1, 1}};
    for (const auto& r : outside) {
        region.InitFromRegion(&bitmap, r.x, r.y, r.w, r.h);
        EXPECT_FALSE(region.IsValid()) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }

    CBitmap32 copy;
    copy.CopyFrom(&bitmap);
    // Halving picks pixels without averaging: columns 0 and 2 of rows 0 and 2, which are 0, 2, 8
    // and 10.
    copy.Stretch(2, 2);
    EXPECT_EQ(Words(copy), (std::vector<uint32_t>{kOpaque | 0, kOpaque | 2, kOpaque | 8, kOpaque | 10}));
    copy.Stretch(0, 5);
    EXPECT_EQ(copy.GetWidth(), 2) << "a side of 0 changes nothing";
    EXPECT_EQ(Words(bitmap).size(), 16u) << "the copy is its own";
}

TEST(Bitmap32Test, OpaqueBounds) {
    CBitmap32 bitmap;
    const auto clear = MakeTBitmap(10, 10, std::vector<uint32_t>(100, 0));
    bitmap.InitFromTBitmap(clear.get(), false, false);
    // The four floats are left, top, right and bottom in a block the caller frees. With no visible
    // pixel left exceeds right and top exceeds bottom, which is how an empty result can be told.
    float* bounds = bitmap.GetOpaqueBounds();
    EXPECT_EQ((std::vector<float>(bounds, bounds + 4)), (std::vector<float>{9, 9, 0, 0}));
    MemoryManager_Free(bounds);

    std::vector<uint32_t> words(100, 0);
    // An alpha of 1 is enough to count. The pixels are (2, 3) and (5, 7), and the right and bottom
    // bounds are those of the last pixel itself, not one past it.
    words[3 * 10 + 2] = words[7 * 10 + 5] = 0x01000000u;
    const auto some = MakeTBitmap(10, 10, words);
    bitmap.InitFromTBitmap(some.get(), false, false);
    bounds = bitmap.GetOpaqueBounds();
    EXPECT_EQ((std::vector<float>(bounds, bounds + 4)), (std::vector<float>{2, 3, 5, 7}));
    MemoryManager_Free(bounds);
}

TEST(Bitmap32Test, BackToTBitmapAndAlphaFromAnother) {
    const auto source = MakeTBitmap(2, 1, {0x80FFFFFFu, 0xFF102030u});
    CBitmap32 bitmap, mask;
    bitmap.InitFromTBitmap(source.get(), false, false);
    // Conversion makes the mask opaque, yet the new alpha is 0x30: it comes from the mask's
    // colour, not from its alpha. The mask covers only the first pixel, so the second keeps 0xFF.
    mask.ConvertTBitmap(MakeTBitmap(1, 1, {0x00303030u}).get(), false, false);
    bitmap.SetAlphaFrom(&mask);
    EXPECT_EQ(Words(bitmap), (std::vector<uint32_t>{0x30FFFFFFu, 0xFF102030u})) << "only the overlap";

    std::unique_ptr<TBitmap> back(bitmap.CreateTBitmap());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPixelKind(), BITMAP_32BIT);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    back->LockPixels(0, &row, &stride);
    uint32_t first = 0;
    std::memcpy(&first, row, 4);
    EXPECT_EQ(first, 0x30FFFFFFu);
    // A bitmap without pixels gives null, so callers must check the result.
    EXPECT_EQ(CBitmap32().CreateTBitmap(), nullptr);
}

TEST(TBitmapTest, BlocksAreTakenOnlyWhenTheirHeaderFits) {
    const auto source = MakeTBitmap(3, 2, std::vector<uint32_t>(6, 7));
    EXPECT_EQ(source->GetWidth(), 3);
    EXPECT_EQ(source->Stride(), 12);

    TBitmap* copy = TBitmap::Create();
    // Assign has to raise the count, so that a holder comparing counts notices the new contents.
    const int32_t changes = copy->ChangeCount();
    copy->Assign(source.get());
    EXPECT_GT(copy->ChangeCount(), changes);
    EXPECT_EQ(copy->GetHeight(), 2);
    EXPECT_NE(copy->Block(), source->Block());

    // A header that claims more rows than the block holds, or a pixel offset past it.
    for (auto damage : {+[](uint8_t* b) { b[20] = 9; }, +[](uint8_t* b) { b[8] = 0xFF; }}) {
        // Each round damages a fresh copy of the good block. In the first round the bitmap still
        // holds the assigned image, so a refused block must also clear what was there. The unary
        // plus turns both lambdas into function pointers, giving the list one element type.
        auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(source->DataSize()), __FILE__, __LINE__, false));
        std::memcpy(block, source->Block(), size_t(source->DataSize()));
        damage(block);
        copy->Attach(block, source->DataSize());
        EXPECT_EQ(copy->Block(), nullptr);
        EXPECT_EQ(copy->GetWidth(), 0);
    }
    delete copy;
    // Without pixels the loader reports no frames and hands out null.
    BitmapLoader loader(nullptr, 1, 1);
    EXPECT_EQ(loader.GetFrameCount(), 0);
    EXPECT_EQ(loader.GetFrame(0), nullptr);
}

TEST(EmbeddedImagesTest, TheBuiltInTableHoldsItsSeventeenImages) {
    EmbeddedImages_Set(g_EmbeddedImageTable, g_EmbeddedImageTableSize);
    ASSERT_EQ(EmbeddedImages_Count(), 17);
    // The first sixteen are raw images: a 16-byte header, then four bytes a pixel. A 64 x 64 image
    // takes 16 + 16384 = 16400 bytes, the 256 x 128 one 131088.
    for (int32_t n = 0; n < 16; ++n) {
        uint32_t size = 0;
        const uint8_t* image = EmbeddedImages_Get(n, &size);
        ASSERT_NE(image, nullptr);
        const uint32_t width = n == 15 ? 256 : 64, height = n == 15 ? 128 : 64;
        uint32_t header[4];
        std::memcpy(header, image, 16);
        EXPECT_EQ(std::memcmp(image, "RAW ", 4), 0) << n;
        EXPECT_EQ(header[1], width) << n;
        EXPECT_EQ(header[2], height) << n;
        EXPECT_EQ(size, 16 + width * height * 4) << n;
        // The last byte still belongs to the image; for the PNG below, the byte just past the end
        // must not.
        EXPECT_TRUE(EmbeddedImages_Contains(image + size - 1));
    }
    uint32_t size = 0;
    const uint8_t* png = EmbeddedImages_Get(16, &size);
    int32_t width = 0, height = 0;
    EXPECT_TRUE(PNG_GetSize(png, int32_t(size), &width, &height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    EXPECT_EQ(EmbeddedImages_Get(17, &size), nullptr);
    EXPECT_FALSE(EmbeddedImages_Contains(png + size));
    uint8_t outside = 0;
    EXPECT_FALSE(EmbeddedImages_Contains(&outside));
}

}  // namespace

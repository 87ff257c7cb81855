/*
 * Runs the PNG, QOI, GIF and JPEG decoders, the PNG writer and the background decode jobs on small
 * images built in memory. Most tests follow one path: encode or assemble bytes, decode them to
 * RGBA, compare single pixels, then give the memory back. That last step differs, since PNG pixels
 * belong to a kept reader that PNG_FreeReader must release before other data is decoded, while the
 * other decoders return a block the caller frees. Failures differ too: PNG sets width and height
 * to -1, and the others leave them alone. Damaged and oversized images get tables of their own,
 * partly with the exact console lines.
 */
#include "graphics/ImageFixtures.h"
#include "graphics/images/GifImage.h"
#include "graphics/images/ImageDecodeJobs.h"
#include "graphics/images/JpegImage.h"
#include "graphics/images/PngImage.h"
#include "graphics/images/PngWriter.h"
#include "graphics/images/QoiImage.h"
#include "graphics/images/TextureScale.h"
#include "data/files/SavePaths.h"
#include "runtime/ReportCapture.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/JobManager.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using Rgba = std::array<uint8_t, 4>;

// Expects four bytes per pixel and rows without padding: pixel (3, 0) starts at byte 12. Nothing
// checks the bounds, so tests assert the size first. The casts to size_t come before the
// multiplication, which keeps large images from overflowing 32 bits.
Rgba PixelAt(const uint8_t* pixels, int32_t width, int32_t x, int32_t y) {
    const uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Decodes a PNG through the kept reader and copies the pixels out; empty on failure.
std::vector<uint8_t> DecodePng(const std::vector<uint8_t>& bytes, int32_t* width, int32_t* height, bool scale = false) {
    // The pixels returned belong to the kept reader and are not the caller's to free.
    const uint8_t* pixels = PNG_DecodeToRGBA(bytes.data(), int32_t(bytes.size()), width, height, scale);
    std::vector<uint8_t> copy;
    // Has to happen before the reader is freed. On failure the pointer is null and the size is -1,
    // so the size must not be used then.
    if (pixels) copy.assign(pixels, pixels + size_t(*width) * size_t(*height) * 4);
    // Called after a failed decode as well, so the next call never meets a reader kept for other
    // bytes.
    PNG_FreeReader();
    return copy;
}

// The rows hold samples packed as the PNG stores them, not one byte per pixel: two pixels of 1-bit
// grey fit in the single byte 0x80. Interlacing is left for the caller to set.
fixtures::PngLayout Png(int32_t width, int32_t height, int colourType, int bitDepth, std::vector<uint8_t> rows,
                      std::vector<uint8_t> palette = {}, std::vector<uint8_t> trns = {}) {
    fixtures::PngLayout layout;
    layout.width = width, layout.height = height, layout.colourType = colourType, layout.bitDepth = bitDepth;
    layout.rows = std::move(rows), layout.palette = std::move(palette), layout.trns = std::move(trns);
    return layout;
}

// Writes the 12-byte header, low byte first: magic, width, height and one 32-bit word. A width of
// 300 becomes 0x2C, 0x01. For a bzip2 image the word states the size of the inflated inner image;
// plain images leave it 0.
std::vector<uint8_t> QoiHeader(uint32_t magic, uint16_t width, uint16_t height, uint32_t word = 0) {
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(magic >> (8 * i)));
    out.push_back(uint8_t(width)), out.push_back(uint8_t(width >> 8));
    out.push_back(uint8_t(height)), out.push_back(uint8_t(height >> 8));
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(word >> (8 * i)));
    return out;
}

// Appends the ops right after the header and adds no end marker, so a stream can be made to stop
// at any point.
std::vector<uint8_t> Qoi(uint16_t width, uint16_t height, std::initializer_list<uint8_t> stream) {
    std::vector<uint8_t> out = QoiHeader(QOI_MAGIC, width, height);
    out.insert(out.end(), stream);
    return out;
}

// Every kind of op once, with the pixels they must give (worked out by hand from the op table).
const std::vector<uint8_t> kEveryOpStream = {
    0xFF, 16, 32, 48, 64,  // COLOR, all four: (16, 32, 48, 64); index slot 0
    0xC1, 0xF2,            // DIFF of two bytes: r +1, g -1, b +2; index slot 60
    0xEF, 0x0C, 0x10,      // DIFF of three bytes: r -2, g +3, b 0, a -16
    0x00,                  // INDEX 0
    0x60, 0x02,            // RUN of 2 + 33 = 35
    0x3C,                  // INDEX 60
};
// One pixel each for COLOR, the two DIFFs and INDEX 0, then 35 from the run and one from INDEX 60:
// 4 + 35 + 1 = 40. A changed stream needs a new width.
constexpr uint16_t kEveryOpWidth = 40;
// Pixel 2 follows from pixel 1 by the three-byte DIFF: 17 - 2, 31 + 3, 50 + 0, 64 - 16. Pixels 3
// to 38 are INDEX 0 and the run that repeats it. The slot numbers agree with the XOR of the four
// channels modulo 64: 17 ^ 31 ^ 50 ^ 64 is 124, which leaves 60.
Rgba EveryOpPixel(int x) {
    if (x == 0) return {16, 32, 48, 64};
    if (x == 1) return {17, 31, 50, 64};
    if (x == 2) return {15, 34, 50, 48};
    if (x <= 38) return {16, 32, 48, 64};
    return {17, 31, 50, 64};
}

TEST(PngDecodeTest, AWrongSignatureIsRefusedWithBothLines) {
    ReportCapture capture;
    std::vector<uint8_t> bytes = fixtures::EncodeRgbaPng(1, 1, {1, 2, 3, 4});
    // Breaks the signature only; the rest stays a valid image, so nothing else can be the cause of
    // the refusal.
    bytes[1] = 'Q';
    int32_t width = 0, height = 0;
    EXPECT_EQ(PNG_DecodeToRGBA(bytes.data(), int32_t(bytes.size()), &width, &height, false), nullptr);
    PNG_FreeReader();
    // The outputs started at 0, so -1 shows that the failing decode wrote them.
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    // The specific reason comes first and the general failure line after it.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Not a PNG\n", "ReadPNG :: a PNG error occured\n"}));
}

// Each colour layout comes out as RGBA: grey widened, palettes expanded with their transparency,
// a tRNS key on grey or RGB ignored, 16-bit channels reduced to their high byte.
TEST(PngDecodeTest, EveryColourLayoutBecomesRgba) {
    struct Case {
        const char* name;
        fixtures::PngLayout layout;
        std::vector<Rgba> expected;
    };
    // Every image is one row high, so the expected list is simply the pixels from left to right.
    // In the 1-bit row 0x80 has its first bit set and its second clear, giving white and black.
    // The palette with tRNS has three colours but two alpha values: the third colour has none and
    // must come out as 255.
    const Case cases[] = {
        {"grey is opaque with equal channels", Png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 200}), {{7, 7, 7, 255}, {200, 200, 200, 255}}},
        {"1-bit grey is widened to 8 bits", Png(2, 1, PNG_COLOR_TYPE_GRAY, 1, {0x80}), {{255, 255, 255, 255}, {0, 0, 0, 255}}},
        {"16-bit grey keeps its high byte", Png(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0xAB, 0x01}), {{0xAB, 0xAB, 0xAB, 255}}},
        {"grey with alpha keeps the alpha", Png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 77}), {{9, 9, 9, 77}}},
        {"RGB with a tRNS key stays opaque",
         Png(1, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30}, {}, {0, 10}),
         {{10, 20, 30, 255}}},
        {"palette with tRNS keeps its transparency",
         Png(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {0, 128}),
         {{255, 0, 0, 0}, {0, 255, 0, 128}, {0, 0, 255, 255}}},
        {"palette without tRNS is opaque",
         Png(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {1, 2, 3, 4, 5, 6}),
         {{4, 5, 6, 255}, {1, 2, 3, 255}}},
        {"16-bit RGBA keeps high bytes", Png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {1, 0, 2, 0, 3, 0, 4, 0}), {{1, 2, 3, 4}}},
    };
    for (const Case& c : cases) {
        int32_t width = 0, height = 0;
        const std::vector<uint8_t> pixels = DecodePng(fixtures::EncodePng(c.layout), &width, &height);
        // Stops at a wrong width, because the width bounds the loop that indexes both the pixels
        // and the expected list.
        ASSERT_EQ(width, c.layout.width) << c.name;
        ASSERT_EQ(height, 1) << c.name;
        for (int32_t x = 0; x < width; ++x) EXPECT_EQ(PixelAt(pixels.data(), width, x, 0), c.expected[size_t(x)]) << c.name << " pixel " << x;
    }
}

TEST(PngDecodeTest, InterlacedImagesComeOutInRowOrder) {
    // At 9 x 9 the image is one larger than the 8 x 8 pattern of PNG interlacing, so all seven
    // passes hold pixels and the pattern starts again at the right and lower edge.
    fixtures::PngLayout layout = Png(9, 9, PNG_COLOR_TYPE_GRAY, 8, {});
    for (int i = 0; i < 81; ++i) layout.rows.push_back(uint8_t(i));
    layout.interlaced = true;
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = DecodePng(fixtures::EncodePng(layout), &width, &height);
    ASSERT_EQ(pixels.size(), 81u * 4);
    // The grey value of a pixel is its own position, so a row or column left in pass order shows
    // up at once. Only the first of the four channels is looked at.
    for (int i = 0; i < 81; ++i) EXPECT_EQ(pixels[size_t(i) * 4], i);
}

TEST(PngDecodeTest, TextureScaleHalvesByAveragingUntilASideIsOne) {
    std::vector<uint8_t> rgba(100 * 30 * 4, 0);
    // The top-left 2 x 2 block averages, rounding down, channel by channel.
    const Rgba block[4] = {{0, 10, 255, 1}, {1, 10, 255, 2}, {0, 11, 255, 2}, {1, 10, 254, 2}};
    const int at[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Places the four pixels by x and y in an image 100 pixels wide. The rest of the image stays
    // zero.
    for (int i = 0; i < 4; ++i) std::copy(block[i].begin(), block[i].end(), rgba.begin() + (at[i][1] * 100 + at[i][0]) * 4);
    // The scale is global and affects later decodes that ask for scaling, so the test must set it
    // back to 1 at its end.
    Texture_SetGlobalScale(2);
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels = DecodePng(fixtures::EncodeRgbaPng(100, 30, rgba), &width, &height, true);
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 15);
    EXPECT_EQ(PixelAt(pixels.data(), width, 0, 0), (Rgba{0, 10, 254, 1}));

    // A scale of 4 halves twice: 100 x 30 becomes 50 x 15 and then 25 x 7, the odd 15 losing its
    // last row.
    Texture_SetGlobalScale(4);
    DecodePng(fixtures::EncodeRgbaPng(100, 30, rgba), &width, &height, true);
    EXPECT_EQ(width, 25);
    EXPECT_EQ(height, 7);
    DecodePng(fixtures::EncodeRgbaPng(100, 1, std::vector<uint8_t>(400, 9)), &width, &height, true);
    EXPECT_EQ(width, 100) << "a 1-pixel-high image is not halved";
    EXPECT_EQ(height, 1);
    DecodePng(fixtures::EncodeRgbaPng(100, 30, rgba), &width, &height, false);
    EXPECT_EQ(width, 100) << "only decodes for textures are scaled";
    // Without this, later tests that decode with scaling would get smaller images.
    Texture_SetGlobalScale(1);
}

TEST(PngDecodeTest, AKeptReaderIsNeverHandedOutForOtherData) {
    const std::vector<uint8_t> first = fixtures::EncodeRgbaPng(1, 1, {1, 2, 3, 4});
    const std::vector<uint8_t> second = fixtures::EncodeRgbaPng(2, 1, {5, 6, 7, 8, 9, 10, 11, 12});
    int32_t width = 0, height = 0;
    // The reader is deliberately not freed here, so the next call meets one that is kept for the
    // first image.
    ASSERT_NE(PNG_DecodeToRGBA(first.data(), int32_t(first.size()), &width, &height, false), nullptr);
    // The second image is valid; it is refused only because the reader holds other data. Handing
    // out the kept pixels would give a caller the wrong picture.
    EXPECT_EQ(PNG_DecodeToRGBA(second.data(), int32_t(second.size()), &width, &height, false), nullptr);
    EXPECT_EQ(width, -1);
    PNG_FreeReader();
    // The same bytes decode once the reader is gone, which shows that the refusal had nothing to
    // do with the image.
    EXPECT_NE(PNG_DecodeToRGBA(second.data(), int32_t(second.size()), &width, &height, false), nullptr);
    EXPECT_EQ(width, 2);
    PNG_FreeReader();
}

TEST(PngDecodeTest, SizeProbeReadsOnlyTheHeader) {
    const std::vector<uint8_t> bytes = fixtures::EncodeRgbaPng(3, 2, std::vector<uint8_t>(24, 1));
    int32_t width = 0, height = 0;
    // Only 60 bytes are offered. The signature and the IHDR chunk end at byte 33, so the size is
    // known without the pixel data being complete.
    EXPECT_TRUE(PNG_GetSize(bytes.data(), 60, &width, &height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    ReportCapture quiet;
    // Seven bytes are less than the 8-byte signature. The capture above keeps the report of this
    // off the console.
    EXPECT_FALSE(PNG_GetSize(bytes.data(), 7, &width, &height));
    EXPECT_EQ(width, -1);
}

TEST(QoiDecodeTest, OneByteDiffThenRunGivesTwoWhitePixels) {
    // 0xBF is a one-byte DIFF with the bits 11 for each colour, a signed -1. From the opaque black
    // start 0 - 1 wraps to 255, giving white with alpha untouched. 0x40 is the shortest run and
    // repeats it once.
    const std::vector<uint8_t> bytes = Qoi(2, 1, {0xBF, 0x40});
    int32_t width = 0, height = 0;
    uint8_t* pixels = QOI_Decode(bytes.data(), uint32_t(bytes.size()), &width, &height, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(PixelAt(pixels, 2, 0, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(pixels, 2, 1, 0), (Rgba{255, 255, 255, 255}));
    // The decoder's block belongs to the caller and has to go back to the memory manager it came
    // from.
    MemoryManager_Free(pixels);
}

TEST(QoiDecodeTest, EveryOpDecodesPlainAndThroughBzip2) {
    std::vector<uint8_t> plain = QoiHeader(QOI_MAGIC, kEveryOpWidth, 1);
    plain.insert(plain.end(), kEveryOpStream.begin(), kEveryOpStream.end());
    // The outer header repeats the size of the inner image, and its word states the inflated
    // length: 12 header bytes and 14 op bytes make 26. The whole plain image is packed, its own
    // header included.
    std::vector<uint8_t> wrapped = QoiHeader(QOI_BZIP2_MAGIC, kEveryOpWidth, 1, uint32_t(plain.size()));
    const std::vector<uint8_t> packed = fixtures::Bzip2(plain);
    wrapped.insert(wrapped.end(), packed.begin(), packed.end());
    // One expected table serves both forms, so the wrapped image has to match the plain one pixel
    // by pixel.
    for (const std::vector<uint8_t>* bytes : {&plain, &wrapped}) {
        int32_t width = 0, height = 0;
        uint8_t* pixels = QOI_Decode(bytes->data(), uint32_t(bytes->size()), &width, &height, false);
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(width, kEveryOpWidth);
        for (int x = 0; x < kEveryOpWidth; ++x) EXPECT_EQ(PixelAt(pixels, width, x, 0), EveryOpPixel(x)) << "pixel " << x;
        MemoryManager_Free(pixels);
    }
}

// An inner image many inflate windows long, whose five-byte ops straddle the windows' edges,
// decodes to the same pixels as the plain image.
TEST(QoiDecodeTest, AWrappedImageLongerThanAWindowDecodesAsThePlainOne) {
    constexpr uint16_t kSide = 200;
    std::vector<uint8_t> plain = QoiHeader(QOI_MAGIC, kSide, kSide);
    // Writes 40000 COLOR ops of five bytes, 200012 bytes with the header. The channels follow the
    // pixel's number, so a byte lost or repeated at a window's edge shifts everything behind it
    // and cannot go unnoticed.
    for (uint32_t i = 0; i < uint32_t(kSide) * kSide; ++i)
        plain.insert(plain.end(), {0xFF, uint8_t(i), uint8_t(i >> 8), uint8_t(i * 7), uint8_t(255 - i)});
    std::vector<uint8_t> wrapped = QoiHeader(QOI_BZIP2_MAGIC, kSide, kSide, uint32_t(plain.size()));
    const std::vector<uint8_t> packed = fixtures::Bzip2(plain);
    wrapped.insert(wrapped.end(), packed.begin(), packed.end());
    int32_t width = 0, height = 0;
    uint8_t* expected = QOI_Decode(plain.data(), uint32_t(plain.size()), &width, &height, false);
    uint8_t* got = QOI_Decode(wrapped.data(), uint32_t(wrapped.size()), &width, &height, false);
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(got, nullptr);
    // Checks the last pixel against known values, (63, 156, 185, 192), since the comparison below
    // would also pass if both decodes were wrong in the same way.
    EXPECT_EQ(PixelAt(expected, kSide, 199, 199), (Rgba{uint8_t(39999), uint8_t(39999 >> 8), uint8_t(39999 * 7), uint8_t(255 - 39999)}));
    EXPECT_EQ(0, std::memcmp(expected, got, size_t(kSide) * kSide * 4));
    MemoryManager_Free(expected);
    MemoryManager_Free(got);
}

// Damaged and hostile images give null and leave the outputs alone; the sanitizers check that
// nothing is read out of bounds and nothing leaks.
TEST(QoiDecodeTest, DamagedImagesGiveNull) {
    std::vector<uint8_t> plain = QoiHeader(QOI_MAGIC, kEveryOpWidth, 1);
    plain.insert(plain.end(), kEveryOpStream.begin(), kEveryOpStream.end());
    // The stated size is passed separately from the inner image, so a case can state a size that
    // does not match.
    auto wrap = [](const std::vector<uint8_t>& inner, uint16_t w, uint16_t h, uint32_t stated) {
        std::vector<uint8_t> out = QoiHeader(QOI_BZIP2_MAGIC, w, h, stated);
        const std::vector<uint8_t> packed = fixtures::Bzip2(inner);
        out.insert(out.end(), packed.begin(), packed.end());
        return out;
    };
    std::vector<uint8_t> damagedBzip2 = wrap(plain, kEveryOpWidth, 1, uint32_t(plain.size()));
    // Flips bits in the middle of the bytes, while the outer header at the front stays intact.
    damagedBzip2[damagedBzip2.size() / 2] ^= 0x55;
    std::vector<uint8_t> cutBzip2 = wrap(plain, kEveryOpWidth, 1, uint32_t(plain.size()));
    // These bytes belong to the end marker and checksum that close a bzip2 stream, so the pixel
    // data itself is still complete. A stream without its proper end must be refused all the same.
    cutBzip2.erase(cutBzip2.end() - 8, cutBzip2.end());
    // Several cases sit just past a limit. The op 0x41 runs for two pixels where one is left, and
    // 0x60, 0x08 runs for 8 + 33 = 41 in an image of 40. A stated size of 12 + 5 * 40 + 1 = 213 is
    // one more than 40 pixels can need at five bytes each. The two long runs in the huge image
    // cover 2 * 8224 pixels, far from 65535 x 65535.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"shorter than the header", {0x66, 0x69, 0x6F, 0x71, 1, 0, 1}},
        {"unknown magic", [] { std::vector<uint8_t> b = Qoi(1, 1, {0xBF}); b[0] = 'x'; return b; }()},
        {"zero width", Qoi(0, 1, {0xBF})},
        {"stream ends before the last pixel", Qoi(3, 1, {0xBF, 0x40})},
        {"two-byte op cut short", Qoi(1, 1, {0xC1})},
        {"run past the last pixel", Qoi(1, 1, {0x41})},
        {"long run past the last pixel", Qoi(40, 1, {0x60, 0x08})},
        {"huge size with a few bytes", Qoi(65535, 65535, {0x7F, 0xFF, 0x7F, 0xFF})},
        {"damaged bzip2 stream", damagedBzip2},
        {"bzip2 stream cut short", cutBzip2},
        {"stated size below the header", wrap(plain, kEveryOpWidth, 1, 10)},
        {"stated size one below the inflated size", wrap(plain, kEveryOpWidth, 1, uint32_t(plain.size() - 1))},
        {"inner size differs from the outer", wrap(plain, kEveryOpWidth + 1, 1, uint32_t(plain.size()))},
        {"huge outer size around a small image", wrap(plain, 65535, 65535, 0xFFFFFFFF)},
        {"stated size past five bytes a pixel", wrap(plain, kEveryOpWidth, 1, 12 + 5 * kEveryOpWidth + 1)},
        {"inner image is not qoif", wrap(QoiHeader(QOI_BZIP2_MAGIC, 1, 1), 1, 1, 12)},
    };
    for (const auto& c : cases) {
        // 77 is a value no case would produce, so finding it afterwards proves that the failed
        // decode did not write the width.
        int32_t width = 77, height = 77;
        EXPECT_EQ(QOI_Decode(c.bytes.data(), uint32_t(c.bytes.size()), &width, &height, false), nullptr) << c.name;
        EXPECT_EQ(width, 77) << c.name;
    }
}

// A "qoz2" image is inflated a window at a time: its inner header is checked before the rest is
// inflated, so a few bytes whose stream inflates to 64 MB behind a wrong inner header never claim
// more than the window.
TEST(QoiDecodeTest, AWrongInnerHeaderIsRefusedBeforeTheRestIsInflated) {
    constexpr uint32_t kInflated = 64u << 20;
    // The inner header says 1 x 1 and the outer one 16384 x 16384; this mismatch is what must stop
    // the decode.
    std::vector<uint8_t> inner = QoiHeader(QOI_MAGIC, 1, 1);
    inner.resize(kInflated, 0);
    // The stated size is the true one and lies well below five bytes for each of the 16384 x 16384
    // pixels, so neither of those size checks can refuse the image before the inner header is
    // read.
    std::vector<uint8_t> bytes = QoiHeader(QOI_BZIP2_MAGIC, 16384, 16384, kInflated);
    const std::vector<uint8_t> packed = fixtures::Bzip2(inner);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    // Guards the setup: the zeros must really pack into a tiny input for the memory check to mean
    // something.
    ASSERT_LT(bytes.size(), 1000u);
    const MemoryManagerCounters before = MemoryManager_GetCounters();
    int32_t width = 77, height = 77;
    EXPECT_EQ(QOI_Decode(bytes.data(), uint32_t(bytes.size()), &width, &height, false), nullptr);
    // The peak is a high-water mark that earlier work may have pushed up already, so the bound is
    // the larger of the old peak and the current heap plus 1 MB. Inflating all 64 MB would go past
    // the latter.
    EXPECT_LE(MemoryManager_GetCounters().peakBytes, std::max<int64_t>(before.peakBytes, before.heapBytes + (1 << 20)));
}

TEST(GifDecodeTest, FirstImageIsPlacedInsideTheScreenWithItsTransparency) {
    const std::vector<uint8_t> palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};  // 4 colours
    // The frame starts at (2, 1) and is three wide on a screen of four columns, so its third
    // column would be column 4. Index 3 is the transparent one.
    fixtures::GifFrame first{2, 1, 3, 2, {1, 2, 3, 2, 3, 1}, 3};  // its right column falls outside
    // Covers the whole screen in green. If the decoder went on to the second image, no pixel would
    // match the expectations.
    fixtures::GifFrame second{0, 0, 4, 3, std::vector<uint8_t>(12, 2)};
    const std::vector<uint8_t> bytes = fixtures::EncodeGif(4, 3, palette, {first, second});
    int32_t width = 0, height = 0;
    uint8_t* pixels = ReadGIF(bytes.data(), int32_t(bytes.size()), &width, &height, false, false);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(width, 4);
    ASSERT_EQ(height, 3);
    // A transparent pixel inside the frame keeps its palette colour with alpha 0, here blue, while
    // screen pixels outside the frame are zero in all four channels.
    const Rgba none{0, 0, 0, 0}, red{255, 0, 0, 255}, green{0, 255, 0, 255}, clear{0, 0, 255, 0};
    const Rgba expected[3][4] = {{none, none, none, none}, {none, none, red, green}, {none, none, green, clear}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(pixels, width, x, y), expected[y][x]) << x << ", " << y;
    MemoryManager_Free(pixels);
}

TEST(GifDecodeTest, InterlacedRowsAndBleed) {
    // Nine rows give every one of the four interlace passes something to do. The stored order is
    // 0, 8, 4, 2, 6 and so on, so with rows left in stored order the opaque pixel of row 4 would
    // land in row 2.
    fixtures::GifFrame frame{0, 0, 1, 9, {}, 1, true};
    for (int y = 0; y < 9; ++y) frame.indices.push_back(y == 4 ? 0 : 1);  // one opaque pixel in row 4
    const std::vector<uint8_t> bytes = fixtures::EncodeGif(1, 9, {10, 20, 30, 40, 50, 60, 0, 0, 0, 0, 0, 0}, {frame});
    int32_t width = 0, height = 0;
    // The last argument turns bleeding on; the test of the placed frame passes false for it.
    uint8_t* pixels = ReadGIF(bytes.data(), int32_t(bytes.size()), &width, &height, false, true);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(PixelAt(pixels, 1, 0, 4), (Rgba{10, 20, 30, 255}));
    // Bleeding copies the colour of an opaque neighbour but leaves alpha at 0. It reaches one
    // pixel only, so row 2 keeps its own colour.
    EXPECT_EQ(PixelAt(pixels, 1, 0, 3), (Rgba{10, 20, 30, 0})) << "bled from the opaque neighbour";
    EXPECT_EQ(PixelAt(pixels, 1, 0, 5), (Rgba{10, 20, 30, 0}));
    EXPECT_EQ(PixelAt(pixels, 1, 0, 2), (Rgba{40, 50, 60, 0})) << "no opaque neighbour: its own colour";
    MemoryManager_Free(pixels);
}

TEST(GifDecodeTest, DamagedImagesGiveNullWithTheirLine) {
    const std::vector<uint8_t> good = fixtures::EncodeGif(4, 4, {1, 2, 3, 4, 5, 6}, {{0, 0, 4, 4, std::vector<uint8_t>(16, 1)}});
    std::vector<uint8_t> huge = good;
    // Bytes 6 to 9 hold the screen's width and height, directly behind the six bytes of the
    // signature.
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // a 65535 x 65535 screen
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut in the pixel data", std::vector<uint8_t>(good.begin(), good.end() - 6)},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 9)},
        {"no image", fixtures::EncodeGif(4, 4, {1, 2, 3, 4, 5, 6}, {})},
        {"huge screen with a few bytes", huge},
    };
    for (const auto& c : cases) {
        ReportCapture capture;
        int32_t width = 77, height = 77;
        EXPECT_EQ(ReadGIF(c.bytes.data(), int32_t(c.bytes.size()), &width, &height, false, true), nullptr) << c.name;
        EXPECT_EQ(width, 77) << c.name;
        // All four cases end in the same single line, and the width of 77 is left as it was.
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ReadGIF :: a GIF error occured\n"}) << c.name;
    }
    int32_t width = 0, height = 0;
    // Reading the size works on the undamaged bytes without decoding, so there is no block to
    // free.
    EXPECT_TRUE(GIF_GetSize(good.data(), int32_t(good.size()), &width, &height));
    EXPECT_EQ(width, 4);
}

TEST(JpegDecodeTest, ComponentsBecomeRgba) {
    std::vector<uint8_t> cmyk;
    // A flat colour leaves the lossy compression no detail to drop, which is why the bytes can be
    // compared exactly.
    for (int i = 0; i < 16 * 16; ++i) cmyk.insert(cmyk.end(), {10, 200, 30, 40});
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bytes = fixtures::EncodeJpeg(16, 16, 4, cmyk);
    uint8_t* pixels = ReadJPEG(bytes.data(), int32_t(bytes.size()), &width, &height, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 16);
    // The fourth component arrives as the alpha byte, 40 in each pixel; no colour conversion is
    // applied.
    EXPECT_EQ(0, std::memcmp(pixels, cmyk.data(), cmyk.size())) << "four components pass byte for byte";
    MemoryManager_Free(pixels);

    bytes = fixtures::EncodeJpeg(8, 8, 1, std::vector<uint8_t>(64, 90));
    pixels = ReadJPEG(bytes.data(), int32_t(bytes.size()), &width, &height, false);
    ASSERT_NE(pixels, nullptr);
    // A single component is spread over red, green and blue, and alpha is filled with 255.
    EXPECT_EQ(PixelAt(pixels, 8, 3, 3), (Rgba{90, 90, 90, 255}));
    MemoryManager_Free(pixels);
    EXPECT_TRUE(JPEG_GetSize(bytes.data(), int32_t(bytes.size()), &width, &height));
    EXPECT_EQ(height, 8);
}

// The same JPEG with the frame header's height and width (after the SOF marker, its length and the
// precision) replaced.
std::vector<uint8_t> WithJpegFrameSize(std::vector<uint8_t> bytes, uint16_t width, uint16_t height) {
    // Starts behind the two bytes of the start marker. The bound i + 8 < size keeps the furthest
    // write, at i + 8, inside the data.
    for (size_t i = 2; i + 8 < bytes.size(); ++i) {
        // 0xC0 marks a baseline frame and 0xC2 a progressive one, the two kinds the tests here
        // change.
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            // Two marker bytes, two of length and one of precision put the height at i + 5 and the
            // width at i + 7, both with the high byte first.
            bytes[i + 5] = uint8_t(height >> 8), bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8), bytes[i + 8] = uint8_t(width);
            break;
        }
    }
    // If no frame header was found, the bytes come back unchanged.
    return bytes;
}

TEST(JpegDecodeTest, DamagedImagesGiveNull) {
    std::vector<uint8_t> rgb(64 * 64 * 3);
    // A changing pattern gives the scan enough data for a cut at half the bytes to fall among the
    // pixels.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7);
    const std::vector<uint8_t> good = fixtures::EncodeJpeg(64, 64, 3, rgb);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut in the scan", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"not a JPEG", std::vector<uint8_t>(100, 0x42)},
        {"huge frame with a few bytes", WithJpegFrameSize(good, 0xFFFF, 0xFFFF)},
    };
    for (const auto& c : cases) {
        // Swallows the reports of the damaged images; their texts are not compared here.
        ReportCapture quiet;
        int32_t width = 77, height = 77;
        EXPECT_EQ(ReadJPEG(c.bytes.data(), int32_t(c.bytes.size()), &width, &height, false), nullptr) << c.name;
        EXPECT_EQ(width, 77) << c.name;
    }
}

// Huge progressive images are refused from their header, before libjpeg sets up (and clears) the
// coefficient arrays it keeps for every component until the last scan: one of 65500 x 65500 by the
// pixel cap, silently (its arrays would be about 13 GB), and one within the cap whose arrays (two
// bytes per sample, four components) would outgrow the largest pixel block with its own line.
TEST(JpegDecodeTest, HugeProgressiveImagesAreRefusedFromTheirHeader) {
    const std::vector<uint8_t> small = fixtures::EncodeJpeg(16, 16, 4, std::vector<uint8_t>(16 * 16 * 4, 9), true);
    // 16384 x 16384 samples of two bytes for four components come to 2^31 bytes, one more than a
    // signed 32-bit size can express.
    std::vector<uint8_t> withinCap = WithJpegFrameSize(small, 16384, 16384);
    withinCap.resize(64 * 1024, 0);  // enough bytes for the pixel count to pass
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        // The lines expected on the console. An empty list demands silence, which tells refusal by
        // the pixel cap from refusal by the memory needed.
        std::vector<std::string> lines;
    } cases[] = {
        {"65500 x 65500 in a few hundred bytes", WithJpegFrameSize(small, 65500, 65500), {}},
        {"16384 x 16384 of four components", withinCap,
         {"ReadJPEG :: a progressive image of 16384 x 16384 needs too much memory\n"}},
    };
    for (const auto& c : cases) {
        ReportCapture capture;
        int32_t width = 77, height = 77;
        EXPECT_EQ(ReadJPEG(c.bytes.data(), int32_t(c.bytes.size()), &width, &height, false), nullptr) << c.name;
        EXPECT_EQ(capture.Lines(), c.lines) << c.name;
    }
}

TEST(PngHostileTest, SizesTheDataCannotHoldAreRefused) {
    // Builds a PNG with a well-formed header for the given size and image data that inflates to
    // nothing, so only the size claim varies.
    auto header = [](uint32_t width, uint32_t height) {
        std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        std::vector<uint8_t> ihdr;
        // PNG stores its numbers with the high byte first, hence the shifts from 24 down to 0.
        for (uint32_t v : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(uint8_t(v >> shift));
        // Bit depth 8 and colour type 6, which is RGBA, then the default compression, filter and
        // no interlacing.
        ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
        fixtures::AppendPngChunk(out, "IHDR", ihdr);
        fixtures::AppendPngChunk(out, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        fixtures::AppendPngChunk(out, "IEND", {});
        return out;
    };
    const std::vector<uint8_t> good = fixtures::EncodeRgbaPng(16, 16, std::vector<uint8_t>(1024, 3));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"near 2^31 on each side", header(0x7FFFFFFF, 0x7FFFFFFF)},
        {"large but within libpng's limits", header(100000, 100000)},
        {"cut in the pixel data", std::vector<uint8_t>(good.begin(), good.end() - 20)},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"empty image data", header(4, 4)},
    };
    for (const auto& c : cases) {
        ReportCapture quiet;
        int32_t width = 0, height = 0;
        EXPECT_EQ(PNG_DecodeToRGBA(c.bytes.data(), int32_t(c.bytes.size()), &width, &height, false), nullptr) << c.name;
        // Needed for each case: with a reader still kept, the next image could be refused for
        // being other data, and the case would pass for the wrong reason.
        PNG_FreeReader();
        EXPECT_EQ(width, -1) << c.name;
    }
}

TEST(PngWriteTest, WritesIntoANewFolderOfTheSaveArea) {
    const std::filesystem::path area = std::filesystem::temp_directory_path() / "images_png_write";
    // Removes what an earlier run may have left, so the writer has to create the folders itself.
    std::filesystem::remove_all(area);
    // The prefix is put directly in front of the file name, so it carries its own closing slash.
    SavePaths_SetSavePrefix(area.string() + "/");
    // Six pixels with alpha values from 0 to 255. Colours under low alpha must survive, so an
    // image premultiplied on the way out would not compare equal.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(write_png_file("shots/one/frame.png", rgba.data(), 3, 2));
    const std::filesystem::path written = area / "shots/one/frame.png";
    ASSERT_TRUE(std::filesystem::exists(written));
    std::vector<uint8_t> bytes(std::filesystem::file_size(written));
    // Opens the file by its full path, which also proves where the writer put it.
    FILE* file = std::fopen(written.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    int32_t width = 0, height = 0;
    // The round trip must be exact, which a lossless format allows.
    EXPECT_EQ(DecodePng(bytes, &width, &height), rgba);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_FALSE(write_png_file("", rgba.data(), 3, 2));
    SavePaths_SetSavePrefix("");
    std::filesystem::remove_all(area);
}

// The jobs decode on workers and hand over blocks the callback owns.
TEST(ImageDecodeJobTest, EachKindDecodesOnAWorker) {
    JobManager manager;
    manager.Init(3);
    manager.StartWorkers();
    // The decode jobs go through the global manager, so the test puts its own there for a while.
    JobManager* saved = g_pJobManager;
    g_pJobManager = &manager;

    // Static, because the callback captures nothing and still has to reach them; atomic, because
    // workers may run callbacks at the same time.
    static std::atomic<int> done;
    static std::atomic<int64_t> widths;
    // Statics keep their values when the test is run again in the same process, so both are
    // cleared first.
    done = 0;
    widths = 0;
    auto callback = [](uint8_t* pixels, int32_t width, int32_t, uint64_t user) {
        // The user number weighs each job by a power of ten, which makes its share visible in the
        // total. A failed job arrives with null pixels and subtracts its weight.
        widths += pixels ? int64_t(width) * int64_t(user) : -int64_t(user);
        MemoryManager_Free(pixels);
        // Counted last, so once the test sees five callbacks done, their widths are already in the
        // sum.
        ++done;
    };
    const std::vector<uint8_t> png = fixtures::EncodeRgbaPng(2, 1, std::vector<uint8_t>(8, 1));
    const std::vector<uint8_t> qoi = Qoi(3, 1, {0xBF, 0x41});
    const std::vector<uint8_t> gif = fixtures::EncodeGif(4, 1, {1, 2, 3, 4, 5, 6}, {{0, 0, 4, 1, {0, 1, 0, 1}}});
    const std::vector<uint8_t> jpeg = fixtures::EncodeJpeg(5, 1, 1, std::vector<uint8_t>(5, 1));
    const std::vector<uint8_t> bad(40, 0);
    EXPECT_TRUE(PNG_DecodeAsync(png.data(), int32_t(png.size()), callback, 1, -1, 0));
    EXPECT_TRUE(QOI_DecodeAsync(qoi.data(), int32_t(qoi.size()), callback, 10, -1, 0));
    EXPECT_TRUE(GIF_DecodeAsync(gif.data(), int32_t(gif.size()), callback, 100, -1, 0));
    EXPECT_TRUE(JPEG_DecodeAsync(jpeg.data(), int32_t(jpeg.size()), callback, 1000, -1, 0));
    {
        ReportCapture quiet;
        // Starting the job succeeds although the bytes are no image; the failure arrives later,
        // through the callback.
        EXPECT_TRUE(QOI_DecodeAsync(bad.data(), int32_t(bad.size()), callback, 10000, -1, 0));
        // Null data and a null callback are refused at once and start no job, so the count below
        // stays at five.
        EXPECT_FALSE(PNG_DecodeAsync(nullptr, 4, callback, 1, -1, 0));
        EXPECT_FALSE(PNG_DecodeAsync(png.data(), int32_t(png.size()), nullptr, 1, -1, 0));
        // Waits up to 2000 * 5 ms, ten seconds, so a job that never reports fails the test instead
        // of hanging it. The wait lies inside the capture's scope because the bad image may report
        // from a worker.
        for (int wait = 0; wait < 2000 && done < 5; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(done, 5);
    // The widths 2, 3, 4 and 5 times their weights make 5432, and the failed job takes off 10000,
    // leaving -4568. A wrong width or a missing callback changes its own digit.
    EXPECT_EQ(widths, 2 + 30 + 400 + 5000 - 10000);
    // Has to happen before the local manager is destroyed, or the global pointer would be left
    // pointing at a dead object.
    g_pJobManager = saved;
}

}  // namespace

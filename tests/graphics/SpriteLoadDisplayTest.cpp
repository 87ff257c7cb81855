// Strips decoded into sprites from each image format, and images that must not become sprites.
#include "DisplayFixture.h"
#include "ImageFixtures.h"

#include "graphics/bitmaps/Bitmap32.h"
#include "sprites/Sprite.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using SpriteLoadDisplayTest = DisplayTest;

// A 16 x 4 strip of two frames: the left frame red, the right one blue, all opaque.
constexpr int32_t kWidth16 = 16, kHeight4 = 4;

// Channel 0 is red and channel 2 blue: x = 7 gives 255, 0, 0 and x = 8 gives 0, 0, 255. Alpha
// would come back as 0 from here, so StripPixels writes it itself.
uint8_t Channel(int32_t x, int channel) {
    const bool left = x < kWidth16 / 2;
    return channel == 0 ? (left ? 255 : 0) : channel == 2 ? (left ? 0 : 255) : 0;
}

// Rows follow each other without padding: four components give 16 x 4 x 4 = 256 bytes, three give
// 192 for the same picture without alpha.
std::vector<uint8_t> StripPixels(int components) {
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < kHeight4; ++y)
        for (int32_t x = 0; x < kWidth16; ++x)
            for (int c = 0; c < components; ++c) pixels.push_back(c == 3 ? 255 : Channel(x, c));
    return pixels;
}

std::vector<uint8_t> GifStrip() {
    fixtures::GifFrame frame;
    frame.width = kWidth16;
    frame.height = kHeight4;
    for (int32_t y = 0; y < kHeight4; ++y)
        for (int32_t x = 0; x < kWidth16; ++x) frame.indices.push_back(x < kWidth16 / 2 ? 0 : 1);
    // The palette is two RGB triples, index 0 red and index 1 blue, to match the indices pushed
    // above.
    return fixtures::EncodeGif(kWidth16, kHeight4, {255, 0, 0, 0, 0, 255}, {frame});
}

TEST_F(SpriteLoadDisplayTest, GifJpegAndPngStripsGiveTheSameFrames) {
    const std::pair<const char*, std::vector<uint8_t>> images[] = {
        {"png", fixtures::EncodeRgbaPng(kWidth16, kHeight4, StripPixels(4))},
        {"gif", GifStrip()},
        {"jpeg", fixtures::EncodeJpeg(kWidth16, kHeight4, 3, StripPixels(3))},
    };
    for (const auto& [kind, bytes] : images) {
        CSprite sprite;
        // The strip is split into two frames, so each must come out 16 / 2 = 8 pixels wide.
        ASSERT_TRUE(sprite.LoadFromEncoded(bytes.data(), int32_t(bytes.size()), 2, false, false, false, 0, 0, true))
            << kind;
        ASSERT_EQ(sprite.frameCount, 2) << kind;
        EXPECT_EQ(sprite.width, 8) << kind;
        EXPECT_EQ(sprite.height, kHeight4) << kind;
        ASSERT_EQ(sprite.bitmaps.size(), 2u) << kind;
        for (size_t f = 0; f < 2; ++f) {
            int32_t bytesOfFrame = 0;
            uint32_t pixel = 0;
            // The pixel is copied out as bytes because an odd offset need not be aligned for a
            // 32-bit read.
            std::memcpy(&pixel, sprite.bitmaps[f]->GetBits(&bytesOfFrame) + 9, 4);
            const uint8_t red = uint8_t(pixel), blue = uint8_t(pixel >> 16);
            // JPEG keeps colours only nearly.
            EXPECT_NEAR(red, f == 0 ? 255 : 0, 8) << kind << " frame " << f;
            EXPECT_NEAR(blue, f == 0 ? 0 : 255, 8) << kind << " frame " << f;
            // The JPEG pixels and the GIF palette carry no alpha, yet their frames must be opaque
            // like the PNG's.
            EXPECT_EQ(pixel >> 24, 255u) << kind;
        }
        EXPECT_EQ(sprite.textures.size(), 2u) << kind;
    }
}

TEST_F(SpriteLoadDisplayTest, TruncatedAndOversizedImagesMakeNoSprite) {
    const std::vector<uint8_t> truncated = [] {
        std::vector<uint8_t> png = fixtures::EncodeRgbaPng(kWidth16, kHeight4, StripPixels(4));
        // Half the file still starts with the PNG signature but stops before the closing chunk.
        png.resize(png.size() / 2);
        return png;
    }();
    // A header that declares 100000 x 100000 pixels, and no data.
    const std::vector<uint8_t> declared = [] {
        std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        const uint8_t side[4] = {0x00, 0x01, 0x86, 0xA0};  // 100000, big-endian
        std::vector<uint8_t> ihdr(side, side + 4);
        ihdr.insert(ihdr.end(), side, side + 4);
        // Eight bits per channel, colour type 6 (RGBA), then compression, filter and interlace at
        // 0. At four bytes a pixel the declared image would need 40,000,000,000 bytes, more than a
        // 32-bit size can hold.
        ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
        fixtures::AppendPngChunk(png, "IHDR", ihdr);
        fixtures::AppendPngChunk(png, "IEND", {});
        return png;
    }();
    for (const std::vector<uint8_t>* bytes : {&truncated, &declared}) {
        CSprite sprite;
        EXPECT_FALSE(sprite.LoadFromEncoded(bytes->data(), int32_t(bytes->size()), 1, false, false, false, 0, 0, true));
        // A refused image must leave no frame or bitmap behind in the sprite.
        EXPECT_EQ(sprite.frameCount, 0);
        EXPECT_TRUE(sprite.bitmaps.empty());
    }
}

}  // namespace

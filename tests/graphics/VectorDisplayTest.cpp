#include "DisplayFixture.h"
#include "ImageFixtures.h"

#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "sprites/Sprite.h"
#include "sprites/VectorFixtures.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vectorfixture;

constexpr uint32_t kBackground = 0xff402000u;

// Whether every channel of two colour words lies within the tolerance: colours that pass through
// the colour transform come out a step darker, and sampled gradients are filtered.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int(actual >> shift & 0xff), e = int(expected >> shift & 0xff);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

// An 8 x 8 RGBA image of four coloured quarters, opaque.
std::vector<uint8_t> Quarters() {
    std::vector<uint8_t> rgba(8 * 8 * 4);
    const uint8_t colours[4][3] = {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const uint8_t* c = colours[(y / 4) * 2 + x / 4];
            uint8_t* p = &rgba[size_t(y * 8 + x) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    }
    return rgba;
}

// A bitmap fill of the shape-table entry with id `id`, its 8 pixels over the 400 shape units from x.
VectorFillDef BitmapFill(int32_t id, float x) {
    VectorFillDef fill;
    fill.kind = 3;
    fill.bitmapId = id;
    fill.bitmapMode = 1;
    fill.matrix = {0.02f, 0, -0.02f * x, 0, 0.02f, 0};
    return fill;
}

// Vector sprites drawn for real into the 64 x 48 back buffer, stencil included.
class VectorDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        const std::vector<uint8_t> pixels = Quarters();
        page_ = GR_Texture_Create_From_Pixels(8, 8, pixels.data(), int32_t(pixels.size()), SURFACE_RGBA8);
        const TexturePageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page_)};
        std::memcpy(record_, &entry, sizeof entry);
    }
    void TearDown() override {
        sprite_.pageEntries.clear();  // the record is the test's
        sprite_.Clear();
        g_DrawState.swfAntiAliasing = false;
        DisplayTest::TearDown();
    }
    void Load(const VectorPayloadDef& payload) {
        const std::vector<uint8_t> bytes = VectorPayloadBytes(payload);
        ASSERT_TRUE(sprite_.LoadVectorData(bytes.data(), bytes.size(), 0, 0));
        sprite_.type = SPRITE_TYPE_VECTOR;
    }
    testimage::Image DrawAt(float x, float y) {
        Frame([&] {
            GR_D3D_Clear(kBackground, 1, 0, 3);
            sprite_.DrawVector(0, 0, 0, x, y, 1, 1, 0, 0xFFFFFF, 1);
        });
        return BackBuffer();
    }

    CSprite sprite_;
    int32_t page_ = -1;
    uint8_t record_[TEXTURE_PAGE_ENTRY_BYTES] = {};
};

// The clip (depth 2 to 5) is the top-left quarter: the red square at 3 and the linear gradient
// at 4 show only there; the radial gradient at 6 and the bitmap at 7 show where they lie; the white
// clip shape itself never shows.
TEST_F(VectorDisplayTest, AClippedSceneWithAndWithoutFringes) {
    VectorPayloadDef scene = ClippedScene();
    scene.shapes[5].subshapes[0].fills[0].matrix = BitmapFill(50, 400).matrix;
    sprite_.pageEntries = {record_};
    Load(scene);
    const testimage::Image plain = DrawAt(12, 4);
    EXPECT_TRUE(Near(plain.At(12 + 2, 4 + 2), 0xff0000ffu, 2)) << "the red square inside the clip";
    EXPECT_EQ(plain.At(12 + 5, 4 + 25), kBackground) << "the red square is cut to the clip";
    EXPECT_EQ(plain.At(12 + 15, 4 + 25), kBackground) << "the gradient is cut to the clip";
    EXPECT_TRUE(Near(plain.At(12 + 30, 4 + 30), 0xffffffffu, 32)) << "the radial gradient's light centre";
    EXPECT_TRUE(Near(plain.At(12 + 21, 4 + 21), 0xff000000u, 32)) << "and its dark corner";
    EXPECT_TRUE(Near(plain.At(12 + 25, 4 + 5), 0xff00ffffu, 2)) << "the bitmap's top-left quarter";
    EXPECT_TRUE(testimage::MatchesGolden(plain, "vector_clip_scene"));
    g_DrawState.swfAntiAliasing = true;
    const testimage::Image fringed = DrawAt(12, 4);
    EXPECT_EQ(fringed.At(12 + 5, 4 + 25), kBackground);
    EXPECT_TRUE(testimage::MatchesGolden(fringed, "vector_clip_scene_aa"));
}

// Format 6 carries its bitmaps inline: a PNG (format 3) and a JPEG whose alpha comes in a zlib
// block (format 2), here the JPEG's left half transparent.
TEST_F(VectorDisplayTest, InlineBitmapsOfAnOlderFormat) {
    const std::vector<uint8_t> rgba = Quarters();
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    std::vector<uint8_t> alpha(64);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = i % 8 < 4 ? 0 : 255;
    uLongf packedSize = compressBound(uLong(alpha.size()));
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, alpha.data(), uLong(alpha.size())), Z_OK);
    packed.resize(packedSize);
    std::vector<uint8_t> alphaBlock(4);
    const auto length = int32_t(packed.size());
    std::memcpy(alphaBlock.data(), &length, 4);
    alphaBlock.insert(alphaBlock.end(), packed.begin(), packed.end());

    VectorShapeDef png;
    png.kind = 2, png.id = 20, png.bitmapFormat = 3, png.width = png.height = 8;
    png.image = fixtures::EncodeRgbaPng(8, 8, rgba);
    VectorShapeDef jpeg;
    jpeg.kind = 2, jpeg.id = 21, jpeg.bitmapFormat = 2, jpeg.width = jpeg.height = 8;
    jpeg.image = fixtures::EncodeJpeg(8, 8, 3, rgb);
    jpeg.alpha = alphaBlock;
    Load(OneFrame(6, {png, jpeg, SquareShape(1, BitmapFill(20, 0), 0, 0, 400),
                   SquareShape(2, BitmapFill(21, 400), 400, 0, 400)},
                  {Object(2, 1), Object(3, 2)}));
    ASSERT_NE(sprite_.vectorShapes[0].device, nullptr);
    ASSERT_NE(sprite_.vectorShapes[1].device, nullptr);
    const testimage::Image image = DrawAt(12, 14);
    EXPECT_TRUE(Near(image.At(12 + 2, 14 + 2), 0xff00ffffu, 2)) << "the PNG's top-left quarter";
    EXPECT_EQ(image.At(12 + 22, 14 + 2), kBackground) << "the JPEG's transparent left half";
    EXPECT_TRUE(testimage::MatchesGolden(image, "vector_inline_bitmaps", {8, 64}));
}

}  // namespace

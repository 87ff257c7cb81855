#include "DisplayFixture.h"

#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "sprites/NineSliceData.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 16, kBorder = 4;

// A 16 x 16 frame whose borders of 4 show their region by colour (corners white, top red, left
// green, right blue, bottom yellow) and whose centre is a grey checkerboard with a dark diagonal,
// so that stretching, repeating and mirroring can be told apart.
std::vector<uint32_t> FramePixels() {
    std::vector<uint32_t> pixels(kSide * kSide);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const bool left = x < kBorder, right = x >= kSide - kBorder, top = y < kBorder, bottom = y >= kSide - kBorder;
            uint32_t colour = ((x + y) & 1) ? 0xff808080u : 0xffc0c0c0u;
            if (x == y) colour = 0xff202020u;
            if (top) colour = 0xff0000ffu;
            if (bottom) colour = 0xff00ffffu;
            if (left) colour = (top || bottom) ? 0xffffffffu : 0xff00ff00u;
            if (right) colour = (top || bottom) ? 0xffffffffu : 0xffff0000u;
            // A dark mark on each border's first pixel row or column shows its direction.
            if ((top || bottom) && !left && !right && x == kBorder) colour = 0xff000000u;
            if ((left || right) && !top && !bottom && y == kBorder) colour = 0xff000000u;
            pixels[size_t(y * kSide + x)] = colour;
        }
    }
    return pixels;
}

class NineSliceDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        const std::vector<uint32_t> pixels = FramePixels();
        texture_ = GR_Texture_Create_From_Pixels(kSide, kSide, reinterpret_cast<const uint8_t*>(pixels.data()),
                                                 int32_t(pixels.size() * 4), SURFACE_RGBA8);
        const TexturePageEntry entry{0, 0, kSide, kSide, 0, 0, kSide, kSide, kSide, kSide, int16_t(texture_)};
        std::memcpy(record_, &entry, sizeof entry);
        Sprite_Init();
        sprite = Sprite_Get(Sprite_AddEmpty());
        sprite->width = sprite->height = kSide;
        sprite->frameCount = 1;
        sprite->pageEntries.push_back(record_);
        sprite->ComputeMaxRadius();
        data = new CNineSliceData();
        data->left = data->top = data->right = data->bottom = kBorder;
        data->enabled = true;
        sprite->SetNineSliceData(data);
        GR_Draw_Set_Alpha(1);
    }
    void TearDown() override {
        sprite->pageEntries.clear();  // the record is the test's
        Sprite_Free();
        DisplayTest::TearDown();
    }

    CSprite* sprite = nullptr;
    CNineSliceData* data = nullptr;
    int32_t texture_ = -1;
    uint8_t record_[TEXTURE_PAGE_ENTRY_BYTES] = {};
};

// Top row stretched, bottom row with mirrored edges and a repeated centre, each at three sizes.
TEST_F(NineSliceDisplayTest, StretchedAndTiledAtThreeSizes) {
    const float sizes[3][3] = {{2, 12, 12}, {16, 20, 16}, {38, 24, 21}};  // x, width, height
    Frame([&] {
        GR_Draw_Clear(0xff000000u);
        for (const auto& s : sizes) sprite->DrawStretched(0, s[0], 1, s[1], s[2], 0xffffff, 1);
        for (int32_t& mode : data->tilemode) mode = NINESLICE_MIRROR;
        data->tilemode[4] = NINESLICE_REPEAT;
        data->changed = true;
        for (const auto& s : sizes) sprite->DrawStretched(0, s[0], 25, s[1], s[2], 0xffffff, 1);
    });
    EXPECT_TRUE(testimage::MatchesGolden(BackBuffer(), "nineslice_sizes"));
}

}  // namespace

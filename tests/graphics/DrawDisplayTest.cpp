#include "DisplayFixture.h"

#include "graphics/device/DeviceTargets.h"
#include "graphics/device/ScreenPixel.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TextureTable.h"
#include "platform/images/PngEncoder.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>

namespace {

constexpr uint32_t kOpaqueBlack = 0xff000000u;

uint32_t PixelOf(const testimage::Image& image, int x, int y) {
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

class DrawDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        GR_Draw_Set_Alpha(1);
    }
    void TearDown() override {
        GR_Set_Blend_Mode(0);
        DisplayTest::TearDown();
    }
};

TEST_F(DrawDisplayTest, AFilledRectangleFromZeroToTenCoversElevenByElevenPixels) {
    Frame([] {
        GR_Draw_Clear(kOpaqueBlack);
        GR_Draw_Set_Colour(0xffffff);
        GR_Draw_Rectangle(0, 0, 10, 10, false);
    });
    const testimage::Image image = BackBuffer();
    int covered = 0, right = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (PixelOf(image, x, y) == 0xffffffffu) ++covered, right = std::max(right, x), bottom = std::max(bottom, y);
    EXPECT_EQ(covered, 11 * 11);
    EXPECT_EQ(right, 10);
    EXPECT_EQ(bottom, 10);
}

// A point at whole coordinates covers the one pixel it names (points drew nothing while the
// device took GL's point mode, 0, for no mode, and then landed a row low).
TEST_F(DrawDisplayTest, APointCoversThePixelItNames) {
    Frame([] {
        GR_Draw_Clear(kOpaqueBlack);
        GR_Draw_Point_Colour(5, 7, 0xffffff);
        GR_Draw_Point_Colour(12, 0, 0x0000ff);
    });
    const testimage::Image image = BackBuffer();
    EXPECT_EQ(PixelOf(image, 5, 7), 0xffffffffu);
    EXPECT_EQ(PixelOf(image, 12, 0), 0xff0000ffu);
    int covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) covered += PixelOf(image, x, y) != kOpaqueBlack;
    EXPECT_EQ(covered, 2);
}

TEST_F(DrawDisplayTest, TheScreenPixelIsReadFromTheFrameTarget) {
    Frame([] {
        GR_Draw_Clear(0xff102030u);
        GR_Draw_Set_Colour(0x0000ff);
        GR_Draw_Rectangle(20, 20, 30, 30, false);
        EXPECT_EQ(GR_Get_Screen_Pixel(25, 25), 0xff0000ffu);  // pending shapes are drawn first
        EXPECT_EQ(GR_Get_Screen_Pixel(5, 40), 0xff102030u);
        EXPECT_EQ(GR_Get_Screen_Pixel(-1, 5), 0u);
        EXPECT_EQ(GR_Get_Screen_Pixel(kWidth, 5), 0u);
    });
}

// A state set just before a clear of part of the target must hold for what is drawn after it:
// the clear saves and restores the device's states around its own quad.
TEST_F(DrawDisplayTest, ABlendSetBeforeAPartialClearAppliesAfterIt) {
    const auto draw = [&](bool partial) {
        Frame([&] {
            GR_Draw_Clear(kOpaqueBlack);
            GR_Set_Blend_Mode(1);  // add
            if (partial) GR_D3D_Set_Viewport(0, 0, 32, kHeight);
            GR_Draw_Clear(0xff404040u);
            GR_Draw_Set_Alpha(0.5f);
            GR_Draw_Set_Colour(0x0000ff);
            GR_Draw_Rectangle(4, 4, 20, 20, false);
            GR_VertexBuilder_Flush();
            GR_Set_Blend_Mode(0);
            GR_Draw_Set_Alpha(1);
            GR_D3D_Set_Viewport(0, 0, kWidth, kHeight);
        });
        return PixelOf(BackBuffer(), 10, 10) & 0xffffff;
    };
    const uint32_t full = draw(false), partial = draw(true);
    EXPECT_EQ(full & 0xff, 0x40u + 0x7fu);  // grey plus half of red
    EXPECT_EQ(partial, full);
}

// With every target level taken, a partial clear of two targets cannot push a level of its own; it
// must then leave the levels alone rather than pop one that belongs to someone else.
TEST_F(DrawDisplayTest, APartialClearOfTwoTargetsWithNoLevelLeftKeepsTheTargetsSet) {
    DeviceTexture* targets[3];
    for (DeviceTexture*& target : targets) {
        target = GR_D3D_Create_Empty_Texture(16, 16, 0, TEXTURE_CREATE_TARGET, SURFACE_RGBA8);
        ASSERT_TRUE(GR_D3D_Prepare_Texture(target));
    }
    GR_D3D_Start_Frame();
    GR_RenderTarget_Set(0, targets[2]);
    int pushed = 0;
    while (GR_RenderTarget_Push()) ++pushed;
    ASSERT_EQ(pushed, 8);
    GR_RenderTarget_Set(0, targets[0]);
    GR_RenderTarget_Set(1, targets[1]);
    GR_D3D_Set_Viewport(0, 0, 8, 8);
    GR_D3D_Clear(0xff0000ffu, 1.0f, 0, 1);
    EXPECT_EQ(g_RenderTargets.colour[0], targets[0]);
    EXPECT_EQ(g_RenderTargets.colour[1], targets[1]);
    for (int i = 0; i < pushed; ++i) GR_RenderTarget_Pop();
    EXPECT_EQ(g_RenderTargets.colour[0], targets[2]);
    GR_RenderTarget_Set(0, GR_Frame_Target());
    GR_D3D_Finish_Frame(false);
    for (DeviceTexture*& target : targets) {
        GR_RenderTarget_Forget(target);
        GR_D3D_Delete_Texture(target);
    }
}

}  // namespace

// A page stored as PNG is decoded when it is first drawn; one that cannot be decoded draws as the
// white texture and is not decoded again at every draw.
TEST_F(DrawDisplayTest, AnEncodedPageIsDecodedAtItsFirstDrawAndABrokenOneOnlyOnce) {
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const std::vector<uint8_t> png = platform::Png_EncodeRgbaToMemory(rgba, 2, 2, platform::PngSettings::Compact);
    std::vector<uint8_t> broken = png;
    for (size_t i = 41; i < broken.size() - 16; ++i) broken[i] = 0;  // the image data, past the header
    // The texture table owns the image bytes it is given.
    const auto owned = [](const std::vector<uint8_t>& bytes) {
        auto* copy = static_cast<uint8_t*>(MemoryManager_Alloc(bytes.size(), __FILE__, __LINE__, false));
        std::memcpy(copy, bytes.data(), bytes.size());
        return GR_Texture_Create_From_Image(copy, int32_t(bytes.size()));
    };
    const int32_t good = owned(png), bad = owned(broken);
    ASSERT_GE(good, 0);
    ASSERT_GE(bad, 0);
    GR_Draw_Set_Colour(0xffffff);
    for (int frame = 0; frame < 2; ++frame) {
        Frame([&] {
            GR_Draw_Clear(kOpaqueBlack);
            GR_Texture_Draw(good, 10, 10);
            GR_Texture_Draw(bad, 20, 20);
        });
        const testimage::Image image = BackBuffer();
        EXPECT_EQ(PixelOf(image, 10, 10), 0xff0000ffu);
        EXPECT_EQ(PixelOf(image, 11, 10), 0xff00ff00u);
        EXPECT_EQ(PixelOf(image, 10, 11), 0xffff0000u);
        EXPECT_EQ(PixelOf(image, 11, 11), 0xffffffffu);
        EXPECT_EQ(PixelOf(image, 20, 20), 0xffffffffu) << "the white texture in its place";
        EXPECT_TRUE(GR_Texture_Get_Device_Texture(bad)->flags & DEVICE_TEXTURE_UNUSABLE);
    }
    GR_Texture_Free(good);
    GR_Texture_Free(bad);
}

/*
 * Takes textures through their life on a real offscreen device: creation from pixels or images,
 * becoming resident, partial updates, use as a render target, eviction, device loss and deletion.
 * A DeviceTexture may hold a copy of its pixels in memory beside the objects on the device, and
 * the tests read both sides to see which one an operation touches. Preparing or binding a texture
 * makes it resident, eviction drops it, and the next use brings it back. Render states, bound
 * targets and the debug level are shared globals, so the tests put back what they change.
 */
#include "DisplayFixture.h"

#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/PixelValue.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TextureDebug.h"
#include "graphics/textures/TextureTable.h"
#include "platform/displaydevice/DisplayDevice.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"

#include <cstring>
#include <vector>

namespace {

using Pixels = std::vector<uint32_t>;

// Device textures on the 64 x 48 offscreen display: their pixels go to the device and come back.
class DeviceTextureTest : public DisplayTest {
protected:
    void TearDown() override {
        // The textures go while the device still exists; the display is taken down last.
        for (DeviceTexture* texture : made_) GR_D3D_Delete_Texture(texture);
        // The mip mode would otherwise carry over into the next test.
        g_RenderStates.SetSamplerState(0, 9, 0);
        g_RenderStates.Flush();
        g_TextureDebugLevel = 0;
        DisplayTest::TearDown();
    }

    // A texture of the given RGBA8 pixels (row by row), kept for the teardown.
    DeviceTexture* Make(int32_t width, int32_t height, const Pixels& pixels) {
        // The size is given in bytes, four to a pixel.
        TextureInfo info{};
        DeviceTexture* texture = GR_D3D_Create_Texture_From_Pixels(reinterpret_cast<const uint8_t*>(pixels.data()),
                                                                   int32_t(pixels.size() * 4), width, height, &info,
                                                                   SURFACE_RGBA8);
        made_.push_back(texture);
        return texture;
    }
    // Puts a texture made outside Make on the teardown's list and passes it through, so that
    // creation and registration fit in one expression. A texture the test deletes itself must not
    // go on it.
    DeviceTexture* Keep(DeviceTexture* texture) {
        made_.push_back(texture);
        return texture;
    }
    static Pixels CpuCopy(const DeviceTexture* texture) {
        // Needs a texture that has a copy in memory, with its rows following each other without
        // gaps.
        const auto* p = reinterpret_cast<const uint32_t*>(texture->pixels);
        return Pixels(p, p + size_t(texture->width) * size_t(texture->height));
    }
    static Pixels Read(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
        // The block is allocated for the caller and freed here once copied. Null means the
        // rectangle missed the texture, which the tests see as an empty list.
        uint8_t* block = GR_D3D_Read_Texture_Pixels(texture, x, y, width, height);
        if (!block) return {};
        Pixels pixels(size_t(width) * size_t(height));
        std::memcpy(pixels.data(), block, pixels.size() * 4);
        MemoryManager_Free(block);
        return pixels;
    }
    static Pixels ReadAll(DeviceTexture* texture) { return Read(texture, 0, 0, texture->width, texture->height); }
    static void SetMipMode(uint32_t mode) {
        // State 9 of stage 0 holds the mip mode; the flush puts it in force before the next
        // prepare.
        g_RenderStates.SetSamplerState(0, 9, mode);
        g_RenderStates.Flush();
    }

    std::vector<DeviceTexture*> made_;
};

TEST_F(DeviceTextureTest, CopySurfaceRepeatsTheCopysEdgeAndReachesTheDeviceWhenResident) {
    DeviceTexture* texture = Make(4, 4, Pixels(16, 0xEE));
    // The texture is made resident first, so the copy below has to reach the device as well as
    // memory.
    ASSERT_TRUE(GR_D3D_Prepare_Texture(texture));
    const Pixels source = {1, 2, 3, 4, 5, 6};
    // The 24 is the source size in bytes: 3 x 2 pixels of four bytes. With the repeated edge, a
    // filtered sample at the rim of the copied part finds its own colours, not the old 0xEE.
    ASSERT_TRUE(Graphics::CopySurface(texture, 3, 2, reinterpret_cast<const uint8_t*>(source.data()), 24, SURFACE_RGBA8));
    const Pixels expected = {1,    2,    3,    3,     // column 2 repeats into column 3
                             4,    5,    6,    6,     //
                             4,    5,    6,    6,     // row 1 repeats into row 2, and (2, 1) into (3, 2)
                             0xEE, 0xEE, 0xEE, 0xEE};  // row 3 keeps its old contents
    EXPECT_EQ(CpuCopy(texture), expected);
    EXPECT_EQ(ReadAll(texture), expected) << "the whole copy is sent to the resident texture";

    // Refusals leave the copy as it was.
    EXPECT_FALSE(Graphics::CopySurface(texture, 3, 2, reinterpret_cast<const uint8_t*>(source.data()), 24, SURFACE_R32F));
    EXPECT_FALSE(Graphics::CopySurface(texture, 3, 2, reinterpret_cast<const uint8_t*>(source.data()), 23, SURFACE_RGBA8));
    EXPECT_EQ(CpuCopy(texture), expected);
}

TEST_F(DeviceTextureTest, ReadBackWriteAndRegionUploadClipToTheTexture) {
    DeviceTexture* texture = Make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // (-2, -1, 4, 4): texture pixels (0..1, 0..2) land at (2..3, 1..3), the rest is zero.
    EXPECT_EQ(Read(texture, -2, -1, 4, 4), (Pixels{0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 4, 5, 0, 0, 7, 8}));
    EXPECT_TRUE(Read(texture, 3, 0, 2, 2).empty()) << "wholly outside";

    // A block written partly outside keeps only its inside part; one wholly inside goes as it is.
    const Pixels block = {0xA, 0xB, 0xC, 0xD};
    // Only the block's right column lies inside: 0xB and 0xD land at (0, 1) and (0, 2). The third
    // write misses the texture altogether and changes nothing.
    GR_D3D_Write_Texture_Pixels(reinterpret_cast<const uint8_t*>(block.data()), texture, -1, 1, 2, 2);
    GR_D3D_Write_Texture_Pixels(reinterpret_cast<const uint8_t*>(block.data()), texture, 2, 0, 1, 1);
    GR_D3D_Write_Texture_Pixels(reinterpret_cast<const uint8_t*>(block.data()), texture, 5, 5, 2, 2);
    EXPECT_EQ(ReadAll(texture), (Pixels{1, 2, 0xA, 0xB, 5, 6, 0xD, 8, 9}));

    // Only the rectangle of the CPU copy goes to the device.
    reinterpret_cast<uint32_t*>(texture->pixels)[4] = 0x55;
    // Pixel 4 is (1, 1), inside the rectangle sent next. Pixel 8 is (2, 2), outside it, so the
    // device still shows 9 there although memory holds 0x99.
    reinterpret_cast<uint32_t*>(texture->pixels)[8] = 0x99;
    EXPECT_TRUE(GR_D3D_Update_Texture_Region(texture, 1, 1, 1, 1));
    // An empty rectangle counts as success, as nothing had to be sent; false is left for textures
    // that cannot be updated from memory.
    EXPECT_TRUE(GR_D3D_Update_Texture_Region(texture, -5, -5, 2, 2)) << "nothing inside";
    EXPECT_EQ(ReadAll(texture), (Pixels{1, 2, 0xA, 0xB, 0x55, 6, 0xD, 8, 9}));

    DeviceTexture* target = Keep(GR_D3D_Create_Empty_Texture(4, 4, 0, TEXTURE_CREATE_TARGET, SURFACE_RGBA8));
    EXPECT_FALSE(GR_D3D_Update_Texture_Region(target, 0, 0, 1, 1)) << "no CPU copy";
    EXPECT_FALSE(GR_D3D_Update_Texture_Region(nullptr, 0, 0, 1, 1));
}

// Row 0 of a mip level as the device holds it, one pixel wider than asked so that the level's own
// width shows where the copy stops.
Pixels ReadLevelRow(DeviceTexture* texture, int32_t level, int32_t width) {
    using namespace platform;
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = UINT(width + 1);
    desc.Height = desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    // The CPU cannot map an ordinary texture for reading, so the level is first copied into a
    // staging texture.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(g_Display.device->CreateTexture2D(&desc, nullptr, &staging))) return {};
    g_Display.context->CopySubresourceRegion(staging, 0, 0, 0, 0, texture->device->texture, UINT(level), nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // The list starts out as zeros, so a failed map shows up as a wrong colour, and a failed
    // creation above as an empty list.
    Pixels row(size_t(width) + 1);
    if (SUCCEEDED(g_Display.context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
        // One row is all that is wanted and it starts at the mapped address, so the row pitch
        // plays no part.
        std::memcpy(row.data(), mapped.pData, row.size() * 4);
        g_Display.context->Unmap(staging, 0);
    }
    SafeRelease(staging);
    return row;
}

TEST_F(DeviceTextureTest, TheStageMipModeDecidesTheChainAtTheNextPrepare) {
    // Red 1 and 2 in alternate columns: every 2 x 2 average is 1.5, rounded down to 1.
    Pixels stripes(300 * 200);
    // The width is even, so the parity of the index is the parity of the column and the stripes
    // run straight down.
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = 0xFF000000u | (i % 2 ? 2u : 1u);
    DeviceTexture* texture = Make(300, 200, stripes);
    SetMipMode(1);
    ASSERT_TRUE(GR_D3D_Prepare_Texture(texture));
    // Sides halve and round down until they reach 1: 300, 150, 75, 37, 18, 9, 4, 2, 1 makes nine
    // levels.
    EXPECT_EQ(texture->device->levels, 9);
    EXPECT_TRUE(texture->device->flags & DEVICE_OBJECTS_MIPS);
    const int32_t widths[9] = {300, 150, 75, 37, 18, 9, 4, 2, 1};
    for (int32_t level = 1; level < 9; ++level) {
        const Pixels row = ReadLevelRow(texture, level, widths[level]);
        ASSERT_EQ(row.size(), size_t(widths[level]) + 1);
        // Checks the last pixel of the level and the one just past it, which must still be zero;
        // together they fix the level's width.
        EXPECT_EQ(row[size_t(widths[level]) - 1], 0xFF000001u) << "level " << level;
        EXPECT_EQ(row[size_t(widths[level])], 0u) << "level " << level << " is no wider";
    }
    SetMipMode(0);
    ASSERT_TRUE(GR_D3D_Prepare_Texture(texture));
    EXPECT_EQ(texture->device->levels, 1) << "made again without mipmaps";
    SetMipMode(1);
    ASSERT_TRUE(GR_D3D_Prepare_Texture(texture));
    SetMipMode(uint32_t(-1));
    // Compares the pointer as well as the level count, because objects made again with the same
    // nine levels would pass a check of the count alone.
    const DeviceTextureObjects* objects = texture->device;
    ASSERT_TRUE(GR_D3D_Prepare_Texture(texture));
    EXPECT_EQ(texture->device, objects) << "mode -1 keeps what was made";
    EXPECT_EQ(texture->device->levels, 9);

    DeviceTexture* limited = Make(300, 200, Pixels(300 * 200, 0xFF808080));
    // The limit counts levels below the full size, so 3 gives four levels where this size would
    // otherwise get nine.
    limited->mipLimit = 3;
    SetMipMode(2);
    ASSERT_TRUE(GR_D3D_Prepare_Texture(limited));
    EXPECT_EQ(limited->device->levels, 1) << "mode 2 only for textures that want mipmaps";
    // Setting the flag on a resident texture is enough: the next prepare sees that the chain no
    // longer fits and makes it again.
    limited->flags |= DEVICE_TEXTURE_WANTS_MIPS;
    ASSERT_TRUE(GR_D3D_Prepare_Texture(limited));
    EXPECT_EQ(limited->device->levels, 4);
    EXPECT_EQ(ReadAll(limited)[0], 0xFF808080u);
}

TEST_F(DeviceTextureTest, TooLargeImagesBindWhiteAndTheFeatureLevelClampsOnlyPlainTextures) {
    // A raw image of 16385 x 10: measured as it is, never resident, reported once.
    std::vector<uint8_t> raw(16 + size_t(16385) * 10 * 4, 0x7F);
    // The header is a tag word, the width, the height and a zero; the pixels follow at byte 16.
    // The width is one more than the 16384 the device allows.
    const uint32_t header[4] = {0x20574152, 16385, 10, 0};
    std::memcpy(raw.data(), header, sizeof header);
    TextureInfo info{};
    DeviceTexture* huge = GR_D3D_Create_Texture_From_Image(raw.data(), int32_t(raw.size()), &info, true);
    ASSERT_NE(huge, nullptr);
    Keep(huge);
    GR_D3D_Set_Texture(0, huge);
    // Unbinding in between makes the second bind a real change of texture, so the single report
    // shows that the texture remembers its failure.
    GR_D3D_Set_Texture(0, nullptr);
    GR_D3D_Set_Texture(0, huge);
    EXPECT_EQ(g_RenderStates.textures[0], nullptr) << "bound as the white texture";
    EXPECT_EQ(huge->device, nullptr);
    ASSERT_EQ(s_reports.size(), 1u);
    EXPECT_EQ(s_reports[0], "Attempting to create a texture of size 16385 x 10 in SetupD3DTexture, this is bigger than "
                            "the maximum allowable dimension (16384)\n");
    huge->image = nullptr;  // the bytes are this test's

    EXPECT_EQ(g_MaxTextureSize, 16384);
    // The maximum size follows from the feature level, which is settled when the device is
    // created, so the device has to be started again.
    GR_D3D_Terminate();
    platform::DisplayDevice_GrantFeatureLevel(platform::D3D_FEATURE_LEVEL_10_0);
    ASSERT_TRUE(GR_D3D_Init(kWidth, kHeight, 0));
    // The forced level is needed for this one start only; putting it back at once leaves later
    // starts unaffected.
    platform::DisplayDevice_GrantFeatureLevel(platform::D3D_FEATURE_LEVEL(0));
    EXPECT_EQ(g_MaxTextureSize, 8192);
    // Plain textures wider than 8192 are cut to that width while the height stays as asked. Render
    // targets keep the requested size even beyond the limit.
    const struct {
        int32_t width, height;
        uint32_t flags;
        int32_t keptWidth;
    } cases[] = {{9000, 100, 0, 8192}, {5000, 100, 0, 5000}, {9000, 100, TEXTURE_CREATE_TARGET, 9000}};
    for (const auto& c : cases) {
        DeviceTexture* texture = Keep(GR_D3D_Create_Empty_Texture(c.width, c.height, 0, c.flags, SURFACE_RGBA8));
        EXPECT_EQ(texture->width, c.keptWidth) << c.width << " flags " << c.flags;
        EXPECT_EQ(texture->height, 100);
    }
}

TEST_F(DeviceTextureTest, PixelValuesAndFormatSupport) {
    // In the 4-bit format blue is the lowest nibble and alpha the highest. Each nibble F widens to
    // FF, and blue moves to the third byte, so 0xF00F becomes 0xFFFF0000. The first value has its
    // top bit set and must come out as a positive number. The last format is refused with -1 and
    // leaves 0.
    const struct {
        int32_t format;
        uint32_t pixel;
        int answer;
        double value;
    } cases[] = {
        {SURFACE_RGBA8, 0x80402010u, 1, double(0x80402010u)},
        {SURFACE_RGBA4, 0xF00Fu, 1, double(0xFFFF0000u)},  // alpha and blue full, green and red none
        {SURFACE_R8, 0x7Fu, 1, 127},
        {3, 0x1234u, -1, 0},
    };
    for (const auto& c : cases) {
        RValue result;
        Value_InitUnset(&result);
        EXPECT_EQ(Graphics_PixelToValue(result, reinterpret_cast<const uint8_t*>(&c.pixel), c.format), c.answer);
        EXPECT_EQ(result.real, c.value) << c.format;
        Value_Free(&result);
    }

    // The device answers when it is ready; without one, the fixed answer of the kind.
    EXPECT_TRUE(GR_D3D_Is_Format_Supported(SURFACE_RGBA8));
    EXPECT_FALSE(GR_D3D_Is_Format_Supported(99));
    // Only the flag is turned off while the device stays alive; it is set again below because the
    // teardown still works with the device.
    g_Display.deviceReady = false;
    EXPECT_FALSE(GR_D3D_Is_Format_Supported(SURFACE_RGBA4));
    EXPECT_TRUE(GR_D3D_Is_Format_Supported(SURFACE_R16F));
    EXPECT_FALSE(GR_D3D_Is_Format_Supported(99));
    g_Display.deviceReady = true;
}

TEST_F(DeviceTextureTest, ATargetBringsItsOwnDepthAndTheFrameTargetHasOne) {
    GR_D3D_Start_Frame();
    ASSERT_NE(GR_RenderTarget_Depth_View(), nullptr) << "the frame target draws with a depth buffer";
    EXPECT_EQ(GR_RenderTarget_Depth_View(), GR_Frame_Target()->device->depthView);
    DeviceTexture* deep = Keep(GR_D3D_Create_Empty_Texture(8, 8, 0, TEXTURE_CREATE_TARGET | TEXTURE_CREATE_DEPTH, SURFACE_RGBA8));
    DeviceTexture* flat = Keep(GR_D3D_Create_Empty_Texture(8, 8, 0, TEXTURE_CREATE_TARGET, SURFACE_RGBA8));
    // Saves the current targets, so that the pop brings the frame target back after the two
    // textures have been bound.
    ASSERT_TRUE(GR_RenderTarget_Push());
    GR_RenderTarget_Set(0, deep);
    ASSERT_NE(deep->device, nullptr);
    EXPECT_NE(GR_RenderTarget_Depth_View(), nullptr);
    EXPECT_EQ(GR_RenderTarget_Depth_View(), deep->device->depthView);
    // The new target has no depth, so the earlier target's depth view must be unbound and not
    // carried over.
    GR_RenderTarget_Set(0, flat);
    EXPECT_EQ(GR_RenderTarget_Depth_View(), nullptr);
    // Colour and depth of a depth-buffered target clear together (the device checks every call).
    GR_RenderTarget_Set(0, deep);
    GR_D3D_Set_Viewport(0, 0, 8, 8);
    // The last argument selects what is cleared; 3 takes colour and depth together.
    GR_D3D_Clear(0xFF000000u, 0.5f, 0, 3);
    GR_RenderTarget_Pop();
    GR_D3D_Finish_Frame(false);
}

// With no views at all the back buffer is drawn into with a depth buffer of its own size: a far
// rectangle drawn after a near one stays behind it, also after the swap chain changed size.
TEST_F(DeviceTextureTest, WithNoViewsTheBackBufferIsDrawnWithItsOwnDepth) {
    constexpr uint32_t kNear = 0xFF00FF00u, kFar = 0xFF0000FFu;
    // Four corners of a strip at one depth, top pair first. They are only queued, so the flush
    // below has to come before the back buffer is read.
    const auto rectangle = [](float x0, float x1, float height, float z, uint32_t colour) {
        auto* v = reinterpret_cast<VertexColour*>(
            GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_STRIP, nullptr, VERTEX_FORMAT_COLOUR, 4));
        v[0] = {x0, 0, z, colour};
        v[1] = {x1, 0, z, colour};
        v[2] = {x0, height, z, colour};
        v[3] = {x1, height, z, colour};
    };
    // The second round doubles the swap chain, so a depth buffer kept from the first one would be
    // too small.
    for (const int32_t scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const int32_t width = kWidth * scale, height = kHeight * scale;
        GR_D3D_Create_Swap_Chain(width, height, g_Display.flags);
        GR_D3D_Start_Frame();
        ASSERT_TRUE(GR_RenderTarget_Push());
        // Empties the current targets after the push has saved them; the bind then finds no views
        // and falls back to the back buffer.
        g_RenderTargets = {};
        GR_RenderTarget_Bind();
        ASSERT_NE(g_Display.backBufferDepthView, nullptr);
        EXPECT_EQ(GR_RenderTarget_Depth_View(), g_Display.backBufferDepthView) << "what a depth clear clears";
        GR_D3D_Set_Viewport(0, 0, width, height);
        GR_Set_Screen_View(0, 0, float(width), float(height), 0);
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 3);
        g_RenderStates.SetRenderState(12, 0);
        g_RenderStates.SetRenderState(1, 1);  // depth test
        g_RenderStates.SetRenderState(4, 1);  // depth write
        g_RenderStates.SetRenderState(9, 4);  // less or equal
        // The eye looks along +z, so the lower z is the nearer.
        rectangle(float(width / 2), float(width), float(height), -100, kNear);
        // The far rectangle comes second and covers the whole width. Without a working depth test
        // it would paint over the near one in the right half.
        rectangle(0, float(width), float(height), 100, kFar);
        GR_VertexBuilder_Flush();
        const testimage::Image image = BackBuffer();
        ASSERT_EQ(image.width, uint32_t(width));
        EXPECT_EQ(image.At(2, 2), kFar);
        EXPECT_EQ(image.At(uint32_t(width / 2 + 2), 2), kNear);
        // The corner lies outside a depth buffer of the earlier size, so this catches one that was
        // not made again.
        EXPECT_EQ(image.At(uint32_t(width - 1), uint32_t(height - 1)), kNear) << "the depth buffer covers the corner";
        // The depth test is turned off again, since render states outlive the frame.
        g_RenderStates.SetRenderState(1, 0);
        GR_RenderTarget_Pop();
        GR_D3D_Finish_Frame(false);
    }
    // Gives the shared display its usual size back.
    GR_D3D_Create_Swap_Chain(kWidth, kHeight, g_Display.flags);
}

TEST_F(DeviceTextureTest, EvictedAndLostTexturesDrawTheSamePixelsAndASweepSparesTheFrameTarget) {
    // Top row red and green, bottom row blue and white, so a flipped or swapped picture shows at
    // once.
    const Pixels quadrants = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    const int32_t plain = GR_Texture_Create_From_Pixels(2, 2, reinterpret_cast<const uint8_t*>(quadrants.data()), 16,
                                                        SURFACE_RGBA8);
    // The same pixels as a raw image, which the texture owns.
    auto* raw = static_cast<uint8_t*>(MemoryManager_Alloc(32, __FILE__, __LINE__, false));
    // The block is 16 bytes of header and 16 of pixels. It comes from the memory manager because
    // the texture takes it over.
    const uint32_t header[4] = {0x20574152, 2, 2, 0};
    std::memcpy(raw, header, sizeof header);
    std::memcpy(raw + 16, quadrants.data(), 16);
    const int32_t image = GR_Texture_Create_From_Image(raw, 32);
    const auto draw = [&] {
        Frame([&] {
            GR_D3D_Clear(0xFF000000u, 1, 0, 3);
            g_RenderStates.SetRenderState(12, 0);
            // A scale of 8 turns each pixel into an 8 x 8 square. The second picture starts at x =
            // 24, so (26, 10) falls into its bottom left pixel, which is blue.
            GR_Texture_Draw_Ext(plain, 0, 0, 0, 0, 8, 8, 0, 0xFFFFFF, 1);
            GR_Texture_Draw_Ext(image, 0, 0, 24, 0, 8, 8, 0, 0xFFFFFF, 1);
        });
        return BackBuffer();
    };
    const testimage::Image first = draw();
    EXPECT_EQ(first.At(2, 2), 0xFF0000FFu) << "red at the top left";
    EXPECT_EQ(first.At(26, 10), 0xFFFF0000u);

    GR_D3D_Evict_All_Textures(false);
    EXPECT_TRUE(GR_Frame_Target()->flags & DEVICE_TEXTURE_RESIDENT) << "a sweep spares the frame target";
    // After the sweep the table entry keeps its DeviceTexture; only the resident flag is gone, and
    // the next draw has to bring it back.
    EXPECT_FALSE(GR_Texture_Get_If_Exists(plain)->device->flags & DEVICE_TEXTURE_RESIDENT);
    EXPECT_EQ(draw().rgba, first.rgba);
    // With true the frame target goes too, so the following draw must rebuild it along with both
    // textures.
    GR_D3D_Evict_All_Textures(true);
    EXPECT_EQ(GR_Frame_Target()->device, nullptr);
    EXPECT_EQ(draw().rgba, first.rgba);
    platform::DisplayDevice_InjectLoss(platform::DXGI_ERROR_DEVICE_REMOVED, platform::DXGI_ERROR_DEVICE_HUNG);
    // The frame that meets the loss is not compared; the one after it must match the first picture
    // in every pixel.
    draw();
    EXPECT_EQ(draw().rgba, first.rgba);
}

TEST_F(DeviceTextureTest, VerticesPendingWithADeletedTextureAreDrawnBeforeItGoes) {
    Frame([&] {
        GR_D3D_Clear(0xFF000000u, 1, 0, 1);
        GR_Set_Screen_View(0, 0, kWidth, kHeight, 0);
        g_RenderStates.SetRenderState(12, 0);
        const Pixels red(4, 0xFF0000FFu);
        TextureInfo info{};
        DeviceTexture* texture = GR_D3D_Create_Texture_From_Pixels(reinterpret_cast<const uint8_t*>(red.data()), 16, 2, 2,
                                                                   &info, SURFACE_RGBA8);
        // The quad is only queued here and still refers to the texture.
        GR_Texture_Draw_Quad(texture, 0, 0, 8, 0, 8, 8, 0, 8, 0, 0, 1, 1, ~0u, ~0u, ~0u, ~0u);
        // Deletion has to draw the queued quad first, or its vertices would be left pointing at a
        // texture that no longer exists. It also clears the stage, so no stale pointer stays
        // bound.
        GR_D3D_Delete_Texture(texture);
        EXPECT_EQ(g_RenderStates.textures[0], nullptr);
        Rectangle(16, 0, 24, 8, 0xFF00FF00u);  // a new batch: nothing of the old one is left to draw
    });
    const testimage::Image frame = BackBuffer();
    EXPECT_EQ(frame.At(4, 4), 0xFF0000FFu);
    EXPECT_EQ(frame.At(20, 4), 0xFF00FF00u);
}

// An evicted target leaves every saved level, depth source included: popping back to a level that
// held it must not make it resident again, which would undo a sweep or bring back a lost device's
// surface.
TEST_F(DeviceTextureTest, AnEvictedTargetLeavesTheSavedLevels) {
    DeviceTexture* lower = Keep(GR_D3D_Create_Empty_Texture(8, 8, 0, TEXTURE_CREATE_TARGET | TEXTURE_CREATE_DEPTH, SURFACE_RGBA8));
    DeviceTexture* upper = Keep(GR_D3D_Create_Empty_Texture(8, 8, 0, TEXTURE_CREATE_TARGET, SURFACE_RGBA8));
    GR_D3D_Start_Frame();
    ASSERT_TRUE(GR_RenderTarget_Push());
    GR_RenderTarget_Set(0, lower);
    // The same texture now sits in two colour slots and supplies the depth, so eviction has to
    // clear every one of these places, not just the first match.
    GR_RenderTarget_Set(1, lower);
    // From here on the first level is only a saved one; eviction must search the saved levels as
    // well as the current targets.
    ASSERT_TRUE(GR_RenderTarget_Push());
    GR_RenderTarget_Set(0, upper);
    ASSERT_NE(lower->device, nullptr);
    GR_D3D_Evict_All_Textures(false);
    EXPECT_FALSE(GR_RenderTarget_Holds(lower));
    EXPECT_FALSE(GR_RenderTarget_Holds(upper));
    // The pop restores the first level, whose entries for the evicted texture must now be null.
    // Binding it again would have created its device objects anew.
    GR_RenderTarget_Pop();
    EXPECT_EQ(lower->device, nullptr) << "the pop bound the evicted target again";
    EXPECT_EQ(g_RenderTargets.colour[0], nullptr);
    EXPECT_EQ(g_RenderTargets.colour[1], nullptr);
    EXPECT_EQ(g_RenderTargets.depth, nullptr);
    GR_RenderTarget_Pop();
    EXPECT_EQ(g_RenderTargets.colour[0], GR_Frame_Target()) << "the frame target is spared by the sweep";
    GR_D3D_Finish_Frame(false);
}

TEST_F(DeviceTextureTest, AMultisampledTargetIsResolvedBeforeItIsRead) {
    // The bit with the value 4 stands for support of four samples.
    if (!(g_Display.multisampleMask & 4)) GTEST_SKIP() << "the device offers no 4-sample targets";
    // The level is set before the target is first bound, since its device objects are made at that
    // point. It is global and goes back to 0 at the end.
    GR_Set_Multisample_Level(4);
    DeviceTexture* target = Keep(GR_D3D_Create_Empty_Texture(8, 8, 0, TEXTURE_CREATE_TARGET | TEXTURE_CREATE_DEPTH, SURFACE_RGBA8));
    GR_D3D_Start_Frame();
    ASSERT_TRUE(GR_RenderTarget_Push());
    GR_RenderTarget_Set(0, target);
    ASSERT_NE(target->device, nullptr);
    EXPECT_TRUE(target->device->flags & DEVICE_OBJECTS_MSAA);
    // Binding marks the target as unresolved, because drawing goes to the multisampled surface and
    // the readable texture falls behind.
    EXPECT_TRUE(target->device->flags & DEVICE_OBJECTS_UNRESOLVED);
    GR_D3D_Set_Viewport(0, 0, 8, 8);
    GR_D3D_Clear(0xFF00FF00u, 1, 0, 3);
    GR_RenderTarget_Pop();
    // Reading resolves the samples first and clears the mark; without that step the green of the
    // clear would be missing here.
    EXPECT_EQ(ReadAll(target), Pixels(64, 0xFF00FF00u));
    EXPECT_FALSE(target->device->flags & DEVICE_OBJECTS_UNRESOLVED);
    GR_D3D_Finish_Frame(false);
    GR_Set_Multisample_Level(0);
}

TEST_F(DeviceTextureTest, TheDebugLevelTellsWhenTableTexturesAreUnpackedAndFlushed) {
    TErrStreamConsole console;
    tagIConsole* previous = g_DebugConsole;
    g_DebugConsole = &console;
    const Pixels white(6, 0xFFFFFFFFu);
    const int32_t index = GR_Texture_Create_From_Pixels(3, 2, reinterpret_cast<const uint8_t*>(white.data()), 24, SURFACE_RGBA8);
    // The table owns this texture, so it is not put on the teardown's list.
    DeviceTexture* device = GR_Texture_Get_If_Exists(index)->device;
    g_TextureDebugLevel = 1;  // only textures of groups, and there are none
    GR_D3D_Prepare_Texture(device);
    // Evicting at the quiet level leaves the texture off the device, so the first prepare at level
    // 2 has something to unpack.
    GR_D3D_Evict_Texture(device);
    EXPECT_STREQ(console.text, "");
    g_TextureDebugLevel = 2;
    GR_D3D_Prepare_Texture(device);
    // The second prepare finds the texture resident and must write nothing, which is why a single
    // unpacked line is expected.
    GR_D3D_Prepare_Texture(device);
    GR_D3D_Evict_Texture(device);
    // The console is a local object, so the global pointer is put back before it goes out of
    // scope.
    g_DebugConsole = previous;
    // The text is compared exactly, including the missing colon after Height.
    const std::string line = ", Texture ID: " + std::to_string(index) + ", Width: 3, Height 2\n";
    EXPECT_EQ(std::string(console.text), "Texture unpacked - Group: None" + line + "Texture flushed - Group: None" + line);
}

}  // namespace

#include "DisplayFixture.h"

#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/Display.h"
#include "graphics/state/RenderStateManager.h"
#include "platform/displaydevice/DisplayDevice.h"

#include <cstring>

using namespace platform;

namespace {

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// A triangle list of `count` vertices, all at one point.
void Points(int32_t kind, int32_t count, int32_t format = VERTEX_FORMAT_COLOUR) {
    uint8_t* out = GR_VertexBuilder_Alloc(kind, nullptr, format, count);
    std::memset(out, 0, size_t(count) * size_t(GR_VertexFormat_Stride(format)));
}

// A textured quad as two triangles of a list, the texture stretched over it.
void Quad(DeviceTexture* texture, float x0, float y0, float x1, float y1, uint32_t colour) {
    auto* v = reinterpret_cast<VertexTextured*>(
        GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, texture, VERTEX_FORMAT_TEXTURED, 6));
    const VertexTextured corners[4] = {{0, 0, colour, x0, y0, 0}, {1, 0, colour, x1, y0, 0},
                                       {0, 1, colour, x0, y1, 0}, {1, 1, colour, x1, y1, 0}};
    const int order[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i) v[i] = corners[order[i]];
}

}  // namespace

// Sprites of two textures drawn in turns become one draw per texture where no later draw of the
// other texture shares their pixels; the pixels are those of a batch drawn at every change of
// texture.
TEST_F(DisplayTest, QuadsOfTwoTexturesInTurnsJoinTheirTexturesEarlierDrawWhereNothingBetweenOverlaps) {
    const uint32_t white = 0xFFFFFFFFu;
    TextureInfo info{};
    DeviceTexture* other = GR_D3D_Create_Texture_From_Pixels(reinterpret_cast<const uint8_t*>(&white), 4, 1, 1, &info,
                                                             SURFACE_RGBA8);
    DeviceTexture* textures[2] = {GR_White_Texture(), other};
    struct Step {
        int texture;
        float x0, y0, x1, y1;
        uint32_t colour;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool viewportBetween;  // the viewport shrinks after the second step
        uint64_t draws;
    };
    const uint32_t red = 0x800000FFu, green = 0x8000FF00u, blue = 0x80FF0000u;
    const Case cases[] = {
        {"apart",
         {{0, 0, 0, 8, 8, red}, {1, 16, 0, 24, 8, green}, {0, 32, 0, 40, 8, red}, {1, 48, 0, 56, 8, green}},
         false, 2},
        // The third quad overlaps the second, so it stays after it.
        {"overlapping", {{0, 0, 0, 16, 16, red}, {1, 8, 8, 24, 24, green}, {0, 16, 16, 32, 32, blue}}, false, 3},
        // Buttons of a face over a frame: every face joins the first, every frame the first.
        {"layered",
         {{0, 0, 0, 12, 12, red}, {1, 2, 2, 10, 10, green}, {0, 20, 0, 32, 12, red}, {1, 22, 2, 30, 10, green},
          {0, 40, 0, 52, 12, blue}, {1, 42, 2, 50, 10, green}},
         false, 2},
        // What was held is drawn before the viewport changes, as it was drawn before.
        {"viewport", {{0, 0, 0, 8, 8, red}, {1, 16, 0, 24, 8, green}, {0, 32, 0, 40, 8, red}}, true, 3},
    };
    const DeviceViewport whole = g_Viewport;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testimage::Image unheld, held;
        for (const bool holds : {false, true}) {
            uint64_t draws = 0;
            Frame([&] {
                GR_D3D_Clear(kBlack, 1.0f, 0, 1);
                const uint64_t before = Draws();
                for (size_t i = 0; i < c.steps.size(); ++i) {
                    const Step& s = c.steps[i];
                    if (!holds && i > 0 && s.texture != c.steps[i - 1].texture) GR_VertexBuilder_Flush();
                    Quad(textures[s.texture], s.x0, s.y0, s.x1, s.y1, s.colour);
                    if (c.viewportBetween && i == 1) GR_D3D_Set_Viewport(0, 0, kWidth / 2, kHeight / 2);
                }
                GR_VertexBuilder_Flush();
                draws = Draws() - before;
                GR_D3D_Set_Viewport(whole.x, whole.y, whole.width, whole.height);
            });
            if (holds) {
                EXPECT_EQ(draws, c.draws);
            }
            (holds ? held : unheld) = BackBuffer();
        }
        EXPECT_EQ(held.rgba, unheld.rgba);
    }
    GR_D3D_Delete_Texture(other);
}

TEST_F(DisplayTest, RequestsWithTheSameKindTextureAndFormatMakeOneDrawAndStripsNeverMerge) {
    struct Case {
        const char* name;
        int32_t firstKind, secondKind;
        uint64_t draws;
    };
    const Case cases[] = {
        {"two lists", PRIMITIVE_TRIANGLE_LIST, PRIMITIVE_TRIANGLE_LIST, 1},
        {"two strips", PRIMITIVE_TRIANGLE_STRIP, PRIMITIVE_TRIANGLE_STRIP, 2},
        {"two line strips", PRIMITIVE_LINE_STRIP, PRIMITIVE_LINE_STRIP, 2},
        {"list then lines", PRIMITIVE_TRIANGLE_LIST, PRIMITIVE_LINE_LIST, 2},
    };
    GR_D3D_Start_Frame();
    // A buffer that holds both requests: a first request only grows it.
    Points(PRIMITIVE_TRIANGLE_LIST, 1000);
    GR_VertexBuilder_Flush();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = Draws();
        Points(c.firstKind, 6);
        Points(c.secondKind, 6);
        GR_VertexBuilder_Flush();
        EXPECT_EQ(Draws() - before, c.draws);
    }
    GR_D3D_Finish_Frame(false);
}

TEST_F(DisplayTest, ABlendChangeBetweenRequestsDrawsTheFirstWithTheOldBlend) {
    Frame([&] {
        GR_D3D_Clear(kWhite, 1.0f, 0, 1);
        const uint64_t before = Draws();
        Rectangle(0, 0, 32, 48, 0x800000FFu);  // half-transparent red
        GR_Set_Blend_Mode(1);                  // add
        Rectangle(32, 0, 64, 48, 0x800000FFu);
        GR_VertexBuilder_Flush();
        EXPECT_EQ(Draws() - before, 2u);
        GR_Set_Blend_Mode(0);
    });
    const testimage::Image image = BackBuffer();
    // Normal blending keeps half the white under the red; adding keeps all of it.
    const uint32_t kept = image.At(10, 10);
    EXPECT_EQ(kept & 0xFF, 0xFFu);
    EXPECT_NEAR(double((kept >> 8) & 0xFF), 128.0, 1.0);
    EXPECT_NEAR(double((kept >> 16) & 0xFF), 128.0, 1.0);
    EXPECT_EQ(image.At(50, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(DisplayTest, AFanBecomesTrianglesAroundItsFirstVertexAndShortFansDrawNothing) {
    Frame([&] {
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        // Centre, then four corners clockwise from the top left: three of the four quarters.
        const float points[5][2] = {{32, 24}, {0, 0}, {64, 0}, {64, 48}, {0, 48}};
        auto* v = reinterpret_cast<VertexColour*>(
            GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_FAN, nullptr, VERTEX_FORMAT_COLOUR, 5));
        for (int i = 0; i < 5; ++i) v[i] = {points[i][0], points[i][1], 0, kGreen};
        GR_VertexBuilder_Flush();
        const DrawCounters counters = DisplayDevice_GetDrawCounters();
        EXPECT_EQ(counters.topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        EXPECT_EQ(counters.vertexCount, 9u);
        for (int32_t count : {1, 2}) {
            const uint64_t before = Draws();
            Points(PRIMITIVE_TRIANGLE_FAN, count);
            GR_VertexBuilder_Flush();
            EXPECT_EQ(Draws(), before) << count;
        }
    });
    const testimage::Image image = BackBuffer();
    EXPECT_EQ(image.At(32, 4), kGreen);   // top: (0, 1, 2)
    EXPECT_EQ(image.At(60, 24), kGreen);  // right: (0, 2, 3)
    EXPECT_EQ(image.At(32, 44), kGreen);  // bottom: (0, 3, 4)
    EXPECT_EQ(image.At(4, 24), kBlack);   // left: no triangle closes the fan
}

TEST_F(DisplayTest, ABatchBeyondTheRingEntryMovesOnAndNoEntryIsDiscardedTwiceInAFrame) {
    // 30,000 16-byte vertices fill most of a ring entry: two never share one.
    constexpr int32_t kMany = 30000;
    // In the first frame every entry was written that frame, so none could be taken back; the
    // next frame reuses them.
    for (int frame = 0; frame < 2; ++frame) {
        GR_D3D_Start_Frame();
        for (int i = 0; i < 3; ++i) {
            Points(PRIMITIVE_TRIANGLE_LIST, kMany);
            GR_VertexBuilder_Flush();
        }
        EXPECT_EQ(GR_VertexBuilder_Stats().ringEntries, 3) << "frame " << frame;
        GR_D3D_Finish_Frame(false);
    }
}

TEST_F(DisplayTest, AWiderFormatWithoutGrowthGetsTheCapacityOfItsStride) {
    GR_D3D_Start_Frame();
    Points(PRIMITIVE_TRIANGLE_LIST, 100, VERTEX_FORMAT_COLOUR);
    GR_VertexBuilder_Flush();
    const int32_t bytes = GR_VertexBuilder_Stats().bufferBytes;
    // The 36-byte request fits the buffer as it is.
    Points(PRIMITIVE_TRIANGLE_LIST, bytes / VERTEX_FORMAT_3D - 4, VERTEX_FORMAT_3D);
    const VertexBatchStats stats = GR_VertexBuilder_Stats();
    EXPECT_EQ(stats.bufferBytes, bytes);
    EXPECT_EQ(stats.capacity, bytes / VERTEX_FORMAT_3D);
    // Past the capacity the batch moves on rather than writing beyond the buffer.
    Points(PRIMITIVE_TRIANGLE_LIST, 20, VERTEX_FORMAT_3D);
    GR_D3D_Finish_Frame(false);
}

TEST_F(DisplayTest, ClearsChangeOnlyTheViewportAndFlagsZeroDoNothing) {
    Frame([&] {
        GR_D3D_Clear(kRed, 1.0f, 0, 1);
        const int32_t clears = GR_D3D_Clear_Count();
        GR_D3D_Clear(kGreen, 1.0f, 0, 0);
        EXPECT_EQ(GR_D3D_Clear_Count(), clears);
        GR_Set_Viewport_Region(16, 8, 8, 4);
        GR_D3D_Clear(0x80FF8040u, 1.0f, 0, 1);
        GR_Set_Viewport_Region(0, 0, kWidth, kHeight);
    });
    const testimage::Image part = BackBuffer();
    Frame([&] { GR_D3D_Clear(0x80FF8040u, 1.0f, 0, 1); });
    const uint32_t full = BackBuffer().At(0, 0);
    for (uint32_t y = 0; y < uint32_t(kHeight); ++y)
        for (uint32_t x = 0; x < uint32_t(kWidth); ++x) {
            const bool inside = x >= 16 && x < 24 && y >= 8 && y < 12;
            ASSERT_EQ(part.At(x, y), inside ? full : kRed) << x << "," << y;
        }
}

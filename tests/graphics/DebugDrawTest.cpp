#include "graphics/FontFixture.h"
#include "graphics/drawing/DebugDraw.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/state/TextDrawState.h"
#include "graphics/text/TextDraw.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The debug draw queue over the fixture font, drawn into a batch capture.
class DebugDrawTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        ASSERT_TRUE(LoadFonts({MainFixtureFont()}));
        GR_Text_Set_Font(0);
        GR_Draw_Set_Alpha(1);
    }
    void TearDown() override {
        GR_Draw_Set_Alpha(1);
        FontTest::TearDown();
    }

    // Every textured vertex drawn, in order.
    std::vector<VertexTextured> Vertices() {
        std::vector<VertexTextured> all;
        for (const CapturedBatch& batch : capture.Take()) {
            for (int32_t i = 0; i < batch.count; ++i) all.push_back(batch.At<VertexTextured>(i));
        }
        return all;
    }

    BatchCapture capture;
};

// Items are queued formatted and in order, then drawn in their own colours and alpha over any
// alignment and alpha the game left, which are put back; the queue is empty afterwards.
TEST_F(DebugDrawTest, QueuedItemsDrawInTheirColoursAndLeaveTheGamesStateAlone) {
    const auto queue = [] {
        Debug_DrawRectangle(10, 20, 100, DebugLineHeight, 0x800000ffu);
        Debug_DrawTextOutlined(30, 40, 0xff000000u, 0xffffffffu, "%s%c", "A", 'B');
    };
    queue();
    const std::vector<DebugDrawItem> queued = Debug_TakeDrawBatch();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].kind, DebugDrawItem::Rectangle);
    EXPECT_EQ(queued[1].text, "AB");
    EXPECT_TRUE(Debug_TakeDrawBatch().empty());

    queue();
    GR_Draw_Set_Alpha(0.25f);
    g_TextState.halign = TEXT_HALIGN_RIGHT;
    g_TextState.valign = TEXT_VALIGN_BOTTOM;
    capture.Clear();
    Debug_FlushDrawBatch();
    EXPECT_TRUE(Debug_TakeDrawBatch().empty());
    EXPECT_EQ(g_TextState.halign, TEXT_HALIGN_RIGHT);
    EXPECT_EQ(g_TextState.valign, TEXT_VALIGN_BOTTOM);
    EXPECT_NEAR(GR_Draw_Get_Alpha(), 0.25f, 1.0f / 255);

    const std::vector<VertexTextured> v = Vertices();
    ASSERT_GE(v.size(), 4u);
    // The rectangle: 100 x 14 pixels from (10, 20), red at half alpha.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(v[size_t(i)].colour, 0x800000ffu);
        left = std::min(left, v[size_t(i)].x), right = std::max(right, v[size_t(i)].x);
        top = std::min(top, v[size_t(i)].y), bottom = std::max(bottom, v[size_t(i)].y);
    }
    EXPECT_FLOAT_EQ(left, 10.0f);
    EXPECT_NEAR(right - left, 100.0f, 0.02f);
    EXPECT_FLOAT_EQ(top, 20.0f);
    EXPECT_NEAR(bottom - top, DebugLineHeight, 0.02f);

    // The text: eight black copies around it, then the white text, each of two glyph quads; the
    // white one left-aligned at the queued position.
    std::vector<VertexTextured> black, white;
    for (size_t i = 5; i < v.size(); ++i) {
        if (v[i].colour == 0xff000000u) {
            EXPECT_TRUE(white.empty()) << "the outline is drawn first";
            black.push_back(v[i]);
        } else {
            white.push_back(v[i]);
        }
    }
    ASSERT_FALSE(white.empty());
    EXPECT_EQ(black.size(), 8 * white.size());
    const auto [minX, maxX] = std::minmax_element(white.begin(), white.end(),
                                                  [](const VertexTextured& a, const VertexTextured& b) { return a.x < b.x; });
    const auto [minBlack, maxBlack] = std::minmax_element(
        black.begin(), black.end(), [](const VertexTextured& a, const VertexTextured& b) { return a.x < b.x; });
    EXPECT_FLOAT_EQ(minBlack->x, minX->x - 1.0f);
    EXPECT_FLOAT_EQ(maxBlack->x, maxX->x + 1.0f);
    EXPECT_NEAR(minX->x, 30.0f, 1.0f);
}

}  // namespace

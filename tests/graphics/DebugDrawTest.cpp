/*
 * Queues debug text and rectangles, flushes the queue into a batch capture and checks the vertices
 * one by one. Texts and rectangles wait in a global queue until the flush, while
 * DebugFont_DrawText draws at once. Expected widths and texture positions are computed from the
 * font's own glyph table, so new font data needs no new numbers in most checks.
 */
#include "graphics/drawing/DebugDraw.h"
#include "graphics/fonts/EmbeddedFontData.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The debug draw queue and the debug font, drawn into a batch capture.
class DebugDrawTest : public ::testing::Test {
protected:
    // Taking the queue empties it, so items one test left unflushed are not drawn by the next.
    void TearDown() override { Debug_TakeDrawBatch(); }

    // Every textured vertex drawn, in order.
    std::vector<VertexTextured> Vertices() {
        std::vector<VertexTextured> all;
        // Batches are joined into one list, so the checks do not depend on where one batch ends
        // and the next begins.
        for (const CapturedBatch& batch : capture.Take()) {
            for (int32_t i = 0; i < batch.count; ++i) all.push_back(batch.At<VertexTextured>(i));
        }
        capture.Clear();
        return all;
    }

    // A glyph's entries are its column and row in the texture, its width, which is also the
    // advance, and its height. The character must not lie before the font's first one.
    static int32_t Advance(char c) { return g_DebugFontGlyphs[c - kDebugFontFirst][2]; }

    BatchCapture capture;
};

TEST_F(DebugDrawTest, LineHeightIsTheDebugFontsAtSignAndTwo) {
    EXPECT_EQ(DebugLineHeight, float(g_DebugFontGlyphs['@' - kDebugFontFirst][3] + 2));
}

// The outlined text's width is known when it is queued; the text is cut at 2,047 bytes.
TEST_F(DebugDrawTest, OutlinedTextGivesItsWidthAndTwo) {
    // The 2 is one pixel of outline on either side of the text.
    EXPECT_EQ(Debug_DrawTextOutlined(0, 0, 0, 0, "%s%c", "A", 'B'), Advance('A') + Advance('B') + 2);
    EXPECT_EQ(Debug_DrawTextOutlined(0, 0, 0, 0, "%s", ""), 2);
    const char* none = nullptr;
    EXPECT_EQ(Debug_DrawTextOutlined(0, 0, 0, 0, none, 1), 0) << "a null format draws nothing";
    const std::string longText(3000, 'x');
    EXPECT_EQ(Debug_DrawTextOutlined(0, 0, 0, 0, "%s", longText.c_str()), 2047 * Advance('x') + 2);
    const std::vector<DebugDrawItem> queued = Debug_TakeDrawBatch();
    // The empty text is queued, the null format is not, so the long text is the third item.
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].text, "AB");
    EXPECT_EQ(queued[2].text.size(), 2047u);
}

// Items draw in their order: the rectangle as a strip, the text's outline on the four diagonals
// under the text itself, each character a quad of the debug font.
TEST_F(DebugDrawTest, QueuedItemsDrawInTheDebugFontOverADiagonalOutline) {
    Debug_DrawRectangle(10, 20, 100, DebugLineHeight, 0x800000ffu);
    Debug_DrawRectangle(10, 20, 0, 5, 0xffffffffu);  // empty: nothing drawn
    Debug_DrawTextOutlined(30, 40, 0xff000000u, 0xffffffffu, "AB");
    // Whatever was captured before the flush is dropped, so only the queued items are counted.
    capture.Clear();
    Debug_FlushDrawBatch();
    EXPECT_TRUE(Debug_TakeDrawBatch().empty());

    const std::vector<VertexTextured> v = Vertices();
    // The rectangle's 4 vertices, then five copies of two characters with 6 vertices each: 4 + 60
    // = 64. The empty rectangle adds none.
    ASSERT_EQ(v.size(), 4u + 5 * 12);
    // The strip goes bottom left, top left, bottom right, top right; 35 is 20 plus a line height
    // of 15.
    const float rectangle[4][2] = {{10, 35}, {10, 20}, {110, 35}, {110, 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[size_t(i)].colour, 0x800000ffu);
        EXPECT_FLOAT_EQ(v[size_t(i)].x, rectangle[i][0]) << i;
        EXPECT_FLOAT_EQ(v[size_t(i)].y, rectangle[i][1]) << i;
    }
    const float origins[5][2] = {{29, 39}, {31, 39}, {29, 41}, {31, 41}, {30, 40}};
    for (int copy = 0; copy < 5; ++copy) {
        const VertexTextured& first = v[4 + size_t(copy) * 12];
        EXPECT_EQ(first.colour, copy < 4 ? 0xff000000u : 0xffffffffu) << copy;
        EXPECT_FLOAT_EQ(first.x, origins[copy][0]) << copy;
        EXPECT_FLOAT_EQ(first.y, origins[copy][1]) << copy;
        EXPECT_FLOAT_EQ(v[4 + size_t(copy) * 12 + 6].x, origins[copy][0] + float(Advance('A'))) << "B follows A";
    }
    // 'A' is its glyph's cell of the 256 x 128 texture, drawn at its size.
    const uint8_t* glyph = g_DebugFontGlyphs['A' - kDebugFontFirst];
    // Skips the rectangle and the four outline copies to reach the text itself; the quad's third
    // vertex is its bottom right corner.
    const VertexTextured& a = v[4 + 4 * 12];
    EXPECT_FLOAT_EQ(a.u, float(glyph[0]) / 256);
    EXPECT_FLOAT_EQ(a.v, float(glyph[1]) / 128);
    EXPECT_FLOAT_EQ(v[4 + 4 * 12 + 2].x, 30.0f + float(glyph[2]));
    EXPECT_FLOAT_EQ(v[4 + 4 * 12 + 2].y, 40.0f + float(glyph[3]));
}

TEST_F(DebugDrawTest, PenMovesByGlyphsTabsAndNothingForCharactersWithoutOne) {
    struct Case {
        const char* name;
        float x;
        const char* text;
        int32_t max;
        int32_t advance;
        size_t vertices;
    };
    const int32_t a = Advance('A'), space = Advance(' ');
    // Tab stops lie 64 pixels apart. From 65 the pen goes to 128, so the advance is 63 plus the A;
    // at 64 it does not move. 0x7f has a glyph while 0x01 and 0x90 have none, hence 12 vertices
    // for the odd characters. A maximum of -1 means no limit.
    const Case cases[] = {
        {"a tab at a stop stays", 64, "\tA", -1, a, 6},
        {"a tab past a stop goes to the next", 65, "\tA", -1, 63 + a, 6},
        {"a fraction starts at the whole pixel", 64.75f, "\tA", -1, a, 6},
        {"a space advances and draws nothing", 0, "A A", -1, 2 * a + space, 12},
        {"characters without a glyph draw nothing", 0, "A\x01\x7f\x90", -1, a + Advance('\x7f'), 12},
        {"max counts characters", 0, "AAAA", 2, 2 * a, 12},
        {"empty", 0, "", -1, 0, 0},
    };
    for (const Case& c : cases) {
        capture.Clear();
        EXPECT_EQ(DebugFont_DrawText(c.x, 0, 1, 1, 0xffffffffu, c.text, c.max), c.advance) << c.name;
        const std::vector<VertexTextured> v = Vertices();
        EXPECT_EQ(v.size(), c.vertices) << c.name;
        if (c.vertices > 0 && c.text[0] == '\t') {
            // The last vertex of a quad lies on its left edge, so it shows where the pen stood
            // after the tab.
            EXPECT_FLOAT_EQ(v.back().x, c.x >= 65 ? 128.0f : 64.0f) << c.name;
        }
    }
    EXPECT_EQ(DebugFont_TextWidth("AAAA", 3), 3 * a);
    EXPECT_EQ(DebugFont_DrawText(0, 0, 2, 1, 0xffffffffu, "A", -1), 2 * a) << "the x scale widens the advance";
}

}  // namespace

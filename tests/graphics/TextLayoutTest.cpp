#include "functions/HighScore.h"
#include "graphics/FontFixture.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/text/HighScoreDraw.h"
#include "graphics/text/TextDraw.h"
#include "graphics/text/TextLayout.h"
#include "runtime/ReportCapture.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Text(const int32_t* line) {
    std::string text;
    for (; *line; ++line) text += char(*line);
    return text;
}

std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> lines;
    for (const TStringLine& line : list.lines) lines.push_back(Text(line.text));
    return lines;
}

// Font 0 is the fixture font; font 1 the same at an x scale of 2.
class TextLayoutTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        datafile::FontDef wide = MainFixtureFont("fnt_wide");
        wide.scaleX = 2;
        ASSERT_TRUE(LoadFonts({MainFixtureFont(), wide}));
        GR_Text_Set_Font(0);
    }

    std::vector<std::string> Split(const char* text, int32_t width, int32_t font = 0) {
        TStringList list;
        GR_Text_Split_Lines(text, width, &list, *Font_Get(font));
        return Lines(list);
    }

    // The top edge of every glyph quad or part the draw wrote, in order.
    std::vector<float> Tops() {
        std::vector<float> tops;
        for (const CapturedBatch& b : capture.Take())
            for (int32_t i = 0; i < b.count; i += 6) tops.push_back(b.At<VertexTextured>(i).y);
        capture.Clear();
        return tops;
    }
    float FirstLeft() {
        const auto& batches = capture.Take();
        const float left = batches.empty() ? -1 : batches.front().At<VertexTextured>(0).x;
        capture.Clear();
        return left;
    }

    // The top-left corner of every glyph quad, in order.
    std::vector<std::pair<float, float>> Corners() {
        std::vector<std::pair<float, float>> corners;
        for (const CapturedBatch& b : capture.Take())
            for (int32_t i = 0; i < b.count; i += 6) corners.emplace_back(b.At<VertexTextured>(i).x, b.At<VertexTextured>(i).y);
        capture.Clear();
        return corners;
    }

    BatchCapture capture;
};

TEST_F(TextLayoutTest, LinesBreakAndWrap) {
    // A = 12, B = 10, space = 5 wide.
    const struct {
        const char* text;
        int32_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", -1, {}},
        {"AB\r\nBA", -1, {"AB", "BA"}},
        {"AB\n\rBA", -1, {"AB", "BA"}},
        {"AB\n\nBA", -1, {"AB", "", "BA"}},
        {"AB\r\n\r\nBA", -1, {"AB", "", "BA"}},
        {"AB\n", -1, {"AB"}},
        {"AB\rBA\n", 10000000, {"AB", "BA"}},
        {"AA BB", 35, {"AA", "BB"}},          // the first word, the space and one letter fit
        {"AAAA B", 30, {"AAAA", "B"}},        // a word wider than the width stays whole
        {"AA  BB", 35, {"AA", "BB"}},         // the spaces at the wrap are cut
        {"  AA BB", 35, {"  AA", "BB"}},      // leading spaces stay but are not measured
        {"AA\nB BA", 25, {"AA", "B", "BA"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Split(c.text, c.width), c.lines) << c.text << " at " << c.width;
    // The wrap measures unscaled advances: twice as wide, the same breaks.
    EXPECT_EQ(Split("AA BB", 35, 1), (std::vector<std::string>{"AA", "BB"}));
}

TEST_F(TextLayoutTest, AWidthBelowTheFirstAdvanceCannotFit) {
    ReportCapture report;
    EXPECT_TRUE(Split("AB BA", 5).empty());
    ASSERT_FALSE(report.Lines().empty());
    EXPECT_NE(report.Lines().back().find("string \"AB BA\" with width 5 - unable to fit"), std::string::npos);
}

TEST_F(TextLayoutTest, Measuring) {
    const struct {
        const char* builtin;
        const char* text;
        double separation, width;
        double expected;
    } cases[] = {
        {"string_width", "", 0, 0, 0},
        {"string_height", "", 0, 0, 0},
        {"string_width", "AV", 0, 0, 21},  // kerning left out
        {"string_width", "AB\nABAB", 0, 0, 44},
        {"string_height", "A\nB\nV", 0, 0, 60},
        {"string_height_ext", "A\nB\nV", 0, -1, 20},
        {"string_height_ext", "A\nB\nV", -1, -1, 60},
        {"string_height_ext", "A\nB\nV", 4.5, -1, 30},  // 4.5 rounds away from zero
        {"string_width_ext", "AA BB", 0, 35, 24},
        {"string_height_ext", "AA BB", 10, 35, 30},
    };
    for (const auto& c : cases) {
        std::vector<RValue> args(3);
        Value_InitUnset(&args[0]);
        Value_SetString(&args[0], c.text);
        Value_InitReal(&args[1], c.separation);
        Value_InitReal(&args[2], c.width);
        const bool ext = std::string(c.builtin).ends_with("_ext");
        const RValue& answer = Call(c.builtin, std::span<RValue>(args.data(), ext ? 3 : 1));
        EXPECT_EQ(answer.real, c.expected) << c.builtin << " of " << c.text;
        for (RValue& arg : args) Value_Free(&arg);
    }
    GR_Text_Set_Font(1);
    EXPECT_EQ(GR_Text_Width("AA", -1), 48) << "the x scale doubles the width";
    Font_Delete(1);
    EXPECT_EQ(GR_Text_Width("AA", -1), 2 * GR_Text_Make_Default_Font()->GetGlyphShift('A'))
        << "a deleted current font falls back to the default font";
}

TEST_F(TextLayoutTest, VerticalAlignmentAndSeparation) {
    // Line height 20, separation 30, three lines, middle: up by 10 + 30, by 90 / 2, and by 3 x 30 / 2.
    GR_Text_Set_Valign(TEXT_VALIGN_MIDDLE);
    GR_Text_Draw(0, 100, "A\nA\nA", 30, -1);
    EXPECT_EQ(Tops(), (std::vector<float>{59, 89, 119}));
    GR_Text_Draw_Colour(0, 100, "A\nA\nA", 30, -1, 0, 0, 0, 0, 1);
    EXPECT_EQ(Tops(), (std::vector<float>{54, 84, 114}));
    GR_Text_Draw_Transformed(0, 100, "A\nA\nA", 30, -1, 1, 1, 0);
    EXPECT_EQ(Tops(), (std::vector<float>{54, 84, 114}));
    // Separation 0: the line height for draw_text_ext, every line on one y for the colour form.
    GR_Text_Set_Valign(TEXT_VALIGN_TOP);
    GR_Text_Draw(0, 100, "A\nA", 0, -1);
    EXPECT_EQ(Tops(), (std::vector<float>{99, 119}));
    GR_Text_Draw_Colour(0, 100, "A\nA", 0, -1, 0, 0, 0, 0, 1);
    EXPECT_EQ(Tops(), (std::vector<float>{99, 99}));
    GR_Text_Set_Valign(TEXT_VALIGN_BOTTOM);
    GR_Text_Draw(0, 100, "A\n\nA", -1, -1);
    EXPECT_EQ(Tops(), (std::vector<float>{39, 79})) << "an empty line still moves down";
    GR_Text_Draw(0, 100, "", -1, -1);
    EXPECT_TRUE(Tops().empty());
}

TEST_F(TextLayoutTest, CentringAnOddWidth) {
    // V is 9 wide at offset 0: whole pixels in draw_text, halves in draw_text_transformed.
    GR_Text_Set_Halign(TEXT_HALIGN_CENTRE);
    GR_Text_Draw(100, 0, "V", -1, -1);
    EXPECT_EQ(FirstLeft(), 100 - 4 - 1);
    GR_Text_Draw_Transformed(100, 0, "V", -1, -1, 1, 1, 0);
    EXPECT_EQ(FirstLeft(), 100 - 4.5f - 1);
    GR_Text_Set_Halign(TEXT_HALIGN_RIGHT);
    GR_Text_Draw(100, 0, "V", -1, -1);
    EXPECT_EQ(FirstLeft(), 100 - 9 - 1);
}

TEST_F(TextLayoutTest, BoxLayout) {
    const CFontOV& font = *Font_Get(0);
    TStringList list;
    float width = 0, height = 0;
    // "AA B" is 39 wide: the double space shrinks to one and V wraps.
    GR_Text_Layout_Box("AA  B V\nB B", &list, font, 40, 200, 3, true, 0, 2, 7, &width, &height);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"AA B", "V", "B B"}));
    ASSERT_EQ(list.lines.size(), 3u);
    EXPECT_EQ(list.lines[0].wordStep, 1) << "justified over its one gap";
    EXPECT_FALSE(list.lines[0].lastLine);
    EXPECT_TRUE(list.lines[1].lastLine);
    EXPECT_EQ(list.lines[1].wordStep, 0) << "a paragraph's last line stays unjustified";
    EXPECT_EQ(list.lines[2].wordStep, 0);
    EXPECT_EQ(list.lines[2].y, 2 * 22 + 7) << "paragraph spacing between paragraphs";
    EXPECT_EQ(height, 3 * 22 + 2 * 7 - 2 - 7);
    EXPECT_EQ(width, 39);

    // Without wrapping each paragraph is a line and the paragraph spacing is added and taken once.
    GR_Text_Layout_Box("AB\nA", &list, font, 0, 0, 2, false, 0, 0, 7, &width, &height);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"AB", "A"}));
    EXPECT_EQ(list.lines[1].y, 20);
    EXPECT_EQ(height, 40);
    EXPECT_EQ(list.lines[1].x, 22 - 12) << "right-aligned to the widest line";

    // A word wider than the box is a line by itself; two spaces after it leave one at the next start.
    GR_Text_Layout_Box("AAAA  B", &list, font, 30, 100, 0x201, true, 0, 0, 0, &width, &height);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"AAAA", " B"}));
    EXPECT_EQ(list.lines[0].y, 100 - 40) << "bottom of the box";
    EXPECT_EQ(list.lines[1].x, (30 - 15) * 0.5f) << "centred";
}

// The laid-out lines draw at their places from the top of their line boxes (line height 20), the
// justified gap widened by its word step.
TEST_F(TextLayoutTest, LaidOutLinesDrawAtTheirPlaces) {
    const CFontOV& font = *Font_Get(0);
    TStringList list;
    float width = 0, height = 0;
    GR_Text_Layout_Box("AA  B V\nB B", &list, font, 40, 200, 3, true, 0, 2, 7, &width, &height);
    GR_Text_Draw_Layout(10, 5, list, font, 0);
    // A's image starts 1 after the pen and B's at it; every quad has a one-pixel border.
    const std::vector<std::pair<float, float>> expected = {
        {10, 24}, {22, 24}, {10 + 24 + 5 + 1 - 1, 24}, {9, 5 + 22 + 19}, {9, 5 + 51 + 19}, {9 + 15, 5 + 51 + 19}};
    EXPECT_EQ(Corners(), expected);
}

// Ten rows of a tenth of the box each: names from the left edge, values (drawn in the substitute
// glyph, 7 wide) ending at the right edge, in the current font.
TEST_F(TextLayoutTest, TheHighScoreTableDrawsInRows) {
    HighScore_Clear();
    HighScore_Add("BA", 300);
    HighScore_Add("B", 20);
    HighScore_Draw(10, 0, 200, 105);
    std::vector<std::vector<float>> rows(HIGHSCORE_PLACES);
    float lastRight = 0;
    for (const CapturedBatch& b : capture.Take()) {
        for (int32_t i = 0; i < b.count; i += 6) {
            const float top = b.At<VertexTextured>(i).y + 1;
            ASSERT_EQ(int32_t(top) % 10, 0) << top;
            rows[size_t(top / 10)].push_back(b.At<VertexTextured>(i).x);
            lastRight = b.At<VertexTextured>(i + 2).x;
        }
    }
    capture.Clear();
    EXPECT_EQ(rows[0], (std::vector<float>{9, 20, 200 - 22, 200 - 15, 200 - 8}));
    EXPECT_EQ(rows[1], (std::vector<float>{9, 200 - 15, 200 - 8}));
    for (size_t r = 2; r < rows.size(); ++r) EXPECT_EQ(rows[r].size(), 9u) << "\"<nobody>\" and 0 in row " << r;
    EXPECT_EQ(lastRight, 200);
    HighScore_Clear();
}

}  // namespace

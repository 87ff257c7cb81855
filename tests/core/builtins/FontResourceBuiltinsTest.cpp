/*
 * Tests the builtins that make, replace, delete and query fonts, mostly with fonts built from the
 * frames of a sprite. SetUp empties the font table and makes the sprite before loading the game,
 * so the first font a test adds has index 0. Tests then call the builtins by name and check the
 * returned value, the printed reports and the glyphs in the font table. Deleting a font leaves its
 * slot behind, which the replacement test relies on.
 */
#include "core/BuiltinWorld.h"

#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/FontGlyph.h"
#include "graphics/fonts/FontTable.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using world::BuiltinWorld;
using world::Contains;

// Sprite 0 has 3 frames of 8 x 8 with page entries of its own, so that fonts can be made of it.
// The font table starts empty.
class FontResourceBuiltinsTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        Font_Reset();
        sprite_ = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Get(sprite_);
        sprite->width = sprite->height = 8;
        sprite->frameCount = 3;
        // The bitmaps must be in place before the page entries are built from them, one for each
        // of the three frames.
        for (int32_t f = 0; f < 3; ++f) sprite->bitmaps.push_back(new CBitmap32(8, 8, 0));
        sprite->BuildPageEntries();
        ASSERT_TRUE(Load({world::ObjectOf("obj")}));
    }
    void TearDown() override {
        Font_Reset();
        BuiltinWorld::TearDown();
    }

    // Puts the text first and the numbers after it, since a plain list of numbers cannot carry a
    // string argument.
    const RValue& CallText(const char* name, const char* text, std::initializer_list<double> rest) {
        std::vector<RValue> args{StringValue(text)};
        for (double real : rest) args.push_back(RealValue(real));
        return Call(name, nullptr, std::move(args));
    }
    std::string Text(const char* name, double index) {
        const RValue& answer = Call(name, {index});
        EXPECT_EQ(Value_Kind(&answer), VALUE_STRING) << name;
        // A wrong kind has already been noted as a failure. The empty text keeps the string
        // pointer from being read when the value holds none.
        return Value_Kind(&answer) == VALUE_STRING ? answer.str->text : "";
    }
    // The frame that the font draws for the character; -1 when it has no glyph for it.
    static int32_t FrameOf(int32_t font, int32_t character) {
        const FontGlyph* glyph = Font_Get(font)->FindGlyph(character);
        // A found glyph must also carry the character asked for, so a glyph standing for another
        // character counts as no match. In a sprite font the width field holds the frame number,
        // so 'B' in a font starting at 'A' gives 1.
        return glyph && glyph->character == character ? glyph->width : -1;
    }

    int32_t sprite_ = -1;
};

TEST_F(FontResourceBuiltinsTest, SpriteFontsCountTheirCharactersFromTheFirstOrTakeThemFromAText) {
    // The 65 is 'A', so the three frames become 'A', 'B' and 'C', and 'D' has no glyph.
    const double font = Real("font_add_sprite", {double(sprite_), 65, 0, 1});
    ASSERT_EQ(font, 0);
    EXPECT_EQ(Text("font_get_name", font), "__newfont0");
    for (int32_t f = 0; f < 3; ++f) EXPECT_EQ(FrameOf(0, 'A' + f), f) << char('A' + f);
    EXPECT_EQ(FrameOf(0, 'D'), -1);

    // The text is the second argument here, so CallText does not fit. The position in the text
    // picks the frame: 'y' is at position 1 in "xyz" and draws frame 1.
    std::vector<RValue> args{RealValue(sprite_), StringValue("xyz"), RealValue(1), RealValue(0)};
    EXPECT_EQ(Call("font_add_sprite_ext", nullptr, std::move(args)).real, 1);
    EXPECT_EQ(FrameOf(1, 'y'), 1);

    ReportCapture capture;
    EXPECT_EQ(Real("font_add_sprite", {77, 65, 0, 1}), -1);
    EXPECT_TRUE(Contains(capture.Lines(), "Trying to create font from non-existing sprite."));
    // The failed call took no slot: the table still holds just the two fonts made above.
    EXPECT_EQ(Font_Count(), 2);
}

TEST_F(FontResourceBuiltinsTest, AFaceThatCannotBeLoadedAddsNoFont) {
    EXPECT_EQ(Real("font_add_get_enable_aa", {}), 1) << "on at start";
    Call("font_add_enable_aa", {0});
    EXPECT_EQ(Real("font_add_get_enable_aa", {}), 0);
    // Smoothing is turned on again before the load, so the setting does not stay changed after
    // this test.
    Call("font_add_enable_aa", {1});
    EXPECT_EQ(CallText("font_add", "no such face", {12, 0, 0, 32, 128}).real, -1);
    EXPECT_EQ(Font_Count(), 0);
}

TEST_F(FontResourceBuiltinsTest, ReplacingFillsADeletedSlotButNotOnePastTheTable) {
    ASSERT_EQ(Real("font_add_sprite", {double(sprite_), 65, 0, 1}), 0);
    EXPECT_EQ(Real("font_delete", {0}), 1);
    EXPECT_EQ(Real("font_exists", {0}), 0);
    {
        // This capture has its own scope because the next block looks for the same message. With
        // one capture, the first report would satisfy the second check.
        ReportCapture capture;
        // The call reports the missing font and still succeeds, because slot 0 lies inside the
        // table. The new font starts at 97, 'a', so 'b' draws frame 1.
        EXPECT_EQ(Real("font_replace_sprite", {0, double(sprite_), 97, 0, 1}), 1);
        EXPECT_TRUE(Contains(capture.Lines(), "Trying to replace non-existing font."));
        EXPECT_EQ(Real("font_exists", {0}), 1) << "the slot is filled again";
        EXPECT_EQ(FrameOf(0, 'b'), 1);
    }
    ReportCapture capture;
    // The table has one slot, so index 5 is past its end and nothing is created.
    EXPECT_EQ(Real("font_replace_sprite", {5, double(sprite_), 97, 0, 1}), 0);
    EXPECT_TRUE(Contains(capture.Lines(), "Trying to replace non-existing font."));
    // Font 0 exists by now, so the failure comes from the sprite alone.
    EXPECT_EQ(Real("font_replace_sprite", {0, 77, 97, 0, 1}), 0);
    EXPECT_TRUE(Contains(capture.Lines(), "Trying to replace font from non-existing sprite."));
    EXPECT_EQ(Real("font_delete", {5}), 0);
    EXPECT_TRUE(Contains(capture.Lines(), "Trying to delete non-existing font."));
}

TEST_F(FontResourceBuiltinsTest, QueriesAnswerTheFontOrTheMissingValue) {
    ASSERT_EQ(Real("font_add_sprite", {double(sprite_), 65, 0, 1}), 0);
    // A sprite font answers 32 for its first character, although it was made to start at 65. For
    // an index without a font, first and last give -1, while size and italic give 0.
    const RealAnswerCase cases[] = {
        {"first", "font_get_first", {0}, 32},           {"size", "font_get_size", {0}, 12},
        {"bold", "font_get_bold", {0}, 0},              {"missing first", "font_get_first", {3}, -1},
        {"missing last", "font_get_last", {3}, -1},     {"missing size", "font_get_size", {3}, 0},
        {"missing italic", "font_get_italic", {3}, 0},  {"missing", "font_exists", {3}, 0},
    };
    for (const RealAnswerCase& c : cases) EXPECT_EQ(Real(c.name, c.args), c.expected) << c.what;
    EXPECT_EQ(Text("font_get_name", 3), "<undefined>");
    EXPECT_EQ(Text("font_get_fontname", 3), "");
}

}  // namespace

/*
 * Checks the font table from the bytes of a font record to the answers of the font builtins. Tests
 * describe fonts with MainFixtureFont and load them, and then look them up by index, which follows
 * the order of the list given to LoadFonts. Two tests work a level lower: they patch the built
 * bytes at fixed record offsets, one to form an older record layout and one to damage it. The last
 * tests go through the registered builtins and compare their values or the lines they report.
 */
#include "graphics/FontFixture.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/FontTable.h"
#include "runtime/ReportCapture.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/ScopedValue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Writes in the host's byte order and without a bounds check: the caller must leave four bytes
// from `at` on.
void PutU32(std::vector<uint8_t>& bytes, uint64_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
uint32_t GetU32(const std::vector<uint8_t>& bytes, uint64_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST_F(FontTest, RecordFieldsAndTheirDefaults) {
    datafile::FontDef a = MainFixtureFont("fnt_a");
    // Three fonts cover the cases: one with explicit values and a negative size, one whose line
    // height of 0 is replaced by the tallest glyph's 12, and one that has no glyph to take a
    // height from and stays at 0.
    a.size = -14;
    a.charset = 0;
    a.antialias = -1;  // an antialias byte of 0
    a.bold = true;
    datafile::FontDef b = MainFixtureFont("fnt_b");
    b.charset = 2;
    b.antialias = 3;
    b.lineHeight = 0;
    b.sdfSpread = 0;
    datafile::FontDef empty = MainFixtureFont("fnt_empty");
    empty.glyphs.clear();
    empty.lineHeight = 0;
    ASSERT_TRUE(LoadFonts({a, b, empty}));

    const CFontOV* fa = Font_Get(0);
    ASSERT_NE(fa, nullptr);
    // The sign of the stored size is dropped: -14 is read as 14.
    EXPECT_EQ(fa->size, 14.0f);
    EXPECT_EQ(fa->charset, 0);
    EXPECT_EQ(fa->antialias, 0);
    EXPECT_TRUE(fa->bold);
    EXPECT_FALSE(fa->italic);
    EXPECT_STREQ(fa->fontName, "Fixture Sans");
    EXPECT_EQ(fa->lineHeight, 20);
    EXPECT_EQ(fa->pageWidth, 64);
    EXPECT_FALSE(fa->sdfEnabled);
    const CFontOV* fb = Font_Get(1);
    EXPECT_EQ(fb->charset, 2);
    EXPECT_EQ(fb->antialias, 3);
    EXPECT_EQ(fb->lineHeight, 12) << "the tallest glyph";
    EXPECT_EQ(Font_Get(2)->lineHeight, 0) << "no glyphs";
    EXPECT_EQ(Font_Find("fnt_b"), 1);
    EXPECT_STREQ(Font_GetName(2), "fnt_empty");
}

TEST_F(FontTest, TheOlderRecordLayoutEndsWithTheGlyphList) {
    // Version 16: an int32 size at 8 and the glyph count at 40, without ascender, spread or line
    // height. Rewritten in place from the longer record, whose glyph offsets stay valid.
    std::vector<uint8_t> bytes = BuildFonts({MainFixtureFont()});
    // The chunk's payload starts with the slot count, and the offset of the first record follows
    // at 4. Offsets count from the start of the file, so they index `bytes` directly.
    const uint32_t record = GetU32(bytes, FontChunkOffset(bytes) + 4);
    PutU32(bytes, record + 8, 18);
    // The count must be read before the loop, which overwrites offset 56 when it moves the fourth
    // glyph offset (44 + 3 * 4).
    const uint32_t count = GetU32(bytes, record + 56);
    PutU32(bytes, record + 40, count);
    // The list moves down by 16 bytes, so source and target overlap. Going upwards is what keeps
    // it intact: the fifth write lands on 60, where the first offset stood, and that one has been
    // read by then.
    for (uint32_t g = 0; g < count; ++g) PutU32(bytes, record + 44 + g * 4, GetU32(bytes, record + 60 + g * 4));
    ASSERT_TRUE(LoadBytes(bytes, 16));
    const CFontOV* font = Font_Get(0);
    EXPECT_EQ(font->size, 18.0f);
    EXPECT_EQ(font->GlyphCount(), 6);
    // This layout stores no line height, so the tallest glyph gives it, as it does for a stored 0.
    EXPECT_EQ(font->lineHeight, 12);
    EXPECT_EQ(font->ascender, 0);
}

TEST_F(FontTest, MissingCharactersTakeTheSubstituteAndKerningIsFoundByTheCharacterBefore) {
    datafile::FontDef bare = MainFixtureFont("fnt_bare");
    // The last glyph is 9647, the substitute; without it a missing character has no glyph and a
    // shift of 0.
    bare.glyphs.pop_back();
    ASSERT_TRUE(LoadFonts({MainFixtureFont(), bare}));
    const CFontOV* font = Font_Get(0);
    EXPECT_EQ(font->FindGlyph('A')->shift, 12);
    EXPECT_EQ(font->FindGlyph('Z')->character, 9647);
    // This code point does not fit the 16 bits of a glyph's character, and takes the substitute
    // like any other missing one.
    EXPECT_EQ(font->FindGlyph(0x1F600)->character, 9647);
    EXPECT_EQ(font->GetGlyphShift('Z'), 7);
    EXPECT_EQ(Font_Get(1)->FindGlyph('Z'), nullptr);
    EXPECT_EQ(Font_Get(1)->GetGlyphShift('Z'), 0);

    // Pairs are stored with the right-hand glyph and keyed by the character before it, so the
    // lookup for "AV" starts from V with 'A'.
    const FontGlyph* v = font->FindGlyph('V');
    for (const auto& [before, amount] : {std::pair{'A', -2}, std::pair{'B', -1}, std::pair{'V', 3}}) {
        const FontKerning* pair = CFontOV::FindKerning(before, v);
        ASSERT_NE(pair, nullptr) << before;
        EXPECT_EQ(pair->amount, amount);
    }
    EXPECT_EQ(CFontOV::FindKerning(' ', v), nullptr);
    EXPECT_EQ(CFontOV::FindKerning('A', font->FindGlyph('B')), nullptr) << "a glyph without pairs";
}

TEST_F(FontTest, WidthsTruncateEachStepAndLeaveKerningOut) {
    datafile::FontDef scaled = MainFixtureFont("fnt_scaled");
    scaled.scaleX = 1.5f;
    scaled.scaleY = 1.5f;
    ASSERT_TRUE(LoadFonts({MainFixtureFont(), scaled}));
    const CFontOV* font = Font_Get(0);
    // A and V advance 12 + 9 = 21; with the pair's -2 it would be 19.
    EXPECT_EQ(font->GetTextWidth(CodePoints("AV").data(), 0), 21) << "no kerning";
    // The extra 2.5 counts once, between the two glyphs: 12 + 2.5 + 10 = 24.5, cut to 24. Nothing
    // is added after the last glyph.
    EXPECT_EQ(font->GetTextWidth(CodePoints("AB").data(), 2.5f), 24);
    EXPECT_EQ(font->GetTextWidth(CodePoints("").data(), 0), 0);
    EXPECT_EQ(font->GetTextWidth(nullptr, 0), 0);
    // The count of 3 stops before the second A, and the spacing of 2 stands only between the
    // glyphs that are counted, not behind the space.
    EXPECT_EQ(font->GetTextWidthSpaced(CodePoints("AB A").data(), 3, 2), 12 + 2 + 10 + 2 + 5);
    EXPECT_EQ(font->GetTextWidthSpaced(CodePoints("AB").data(), 0, 2), 0);
    const CFontOV* wide = Font_Get(1);
    // 9 * 1.5 = 13.5 is cut to 13 before the next glyph adds 13.5.
    EXPECT_EQ(wide->GetTextWidth(CodePoints("VV").data(), 0), 26);
    // The line height of 20 is scaled too: 20 * 1.5 = 30.
    EXPECT_EQ(wide->GetTextHeight(), 30);
}

TEST_F(FontTest, DeletedSlotsStayEmptyAndNewFontsAreAppended) {
    std::vector<datafile::FontDef> fonts;
    for (int i = 0; i < 5; ++i) fonts.push_back(MainFixtureFont("fnt_" + std::to_string(i)));
    ASSERT_TRUE(LoadFonts(fonts));
    // Deleting empties the slot without moving the others, so the indexes of later fonts stay
    // good. A second delete finds nothing and says so.
    EXPECT_TRUE(Font_Delete(2));
    EXPECT_FALSE(Font_Delete(2));
    EXPECT_FALSE(Font_Exists(2));
    EXPECT_STREQ(Font_GetName(2), "<undefined>");
    EXPECT_EQ(Font_Find("fnt_2"), -1);
    EXPECT_EQ(Font_Count(), 4);
    // Four fonts are left, yet the new one gets 5: appending goes behind the last slot and does
    // not fill the hole at 2. Its generated name carries that index.
    EXPECT_EQ(Font_Append(new CFontOV()), 5);
    EXPECT_STREQ(Font_GetName(5), "__newfont5");
    auto* invalid = new CFontOV();
    invalid->valid = false;
    EXPECT_EQ(Font_Append(invalid), -1);
    // Replacing needs an occupied index; 9 lies past the table.
    EXPECT_FALSE(Font_Replace(9, new CFontOV()));
    EXPECT_TRUE(Font_Replace(3, new CFontOV()));
    EXPECT_STREQ(Font_GetName(3), "fnt_3") << "a replaced font keeps its name";
    EXPECT_EQ(Font_Get(3)->GlyphCount(), 0);
    EXPECT_EQ(Font_Get(-1), nullptr);
    EXPECT_EQ(Font_Get(6), nullptr);
}

// Each damage makes the reader refuse the file without reading outside it.
TEST_F(FontTest, DamagedRecordsAreRefused) {
    const std::vector<uint8_t> good = BuildFonts({MainFixtureFont()});
    const uint32_t chunk = FontChunkOffset(good);
    const uint32_t record = GetU32(good, chunk + 4);
    // The glyph offsets start at 60 in the record, four bytes each, and V is the fifth glyph,
    // hence index 4.
    const uint32_t vGlyph = GetU32(good, record + 60 + 4 * 4);
    struct Damage {
        const char* what;
        uint64_t at;
        uint32_t value;
        bool halfWord;
    };
    // Each row overwrites one count or offset of the good file. The offsets are set so close to
    // the end that they point inside the file while what they point at does not fit: a record at
    // size - 8 has only 8 bytes left. As a signed 16-bit count, 0x8000 is -32768.
    const Damage damages[] = {
        {"a slot count past the chunk", chunk, 0x10000000, false},
        {"a record past the end", chunk + 4, uint32_t(good.size()) - 8, false},
        {"an absurd glyph count", record + 56, 0x40000000, false},
        {"a glyph past the end", record + 60, uint32_t(good.size()) - 4, false},
        {"kerning pairs past the end", vGlyph + 14, 0x7fff, true},
        {"a negative kerning count", vGlyph + 14, 0x8000, true},
        {"a page entry past the end", record + 28, uint32_t(good.size()) - 10, false},
    };
    for (const Damage& damage : damages) {
        // Every case starts from the good bytes again, so a refusal comes from that one damage
        // alone.
        std::vector<uint8_t> bytes = good;
        // The kerning count is 16 bits wide; a 32-bit write would also change the two bytes behind
        // it.
        if (damage.halfWord) {
            const uint16_t half = uint16_t(damage.value);
            std::memcpy(bytes.data() + damage.at, &half, 2);
        } else {
            PutU32(bytes, damage.at, damage.value);
        }
        EXPECT_FALSE(LoadBytes(bytes)) << damage.what;
        Font_Reset();
    }
    // The untouched file still loads, which shows that the refusals above are due to the damage
    // and not to the file or to state left behind by earlier attempts.
    EXPECT_TRUE(LoadBytes(good));
}

TEST_F(FontTest, FontBuiltinsAreRegisteredWithTheirCounts) {
    // The number is the argument count of each builtin. Both spellings of colour are separate
    // entries, and the order of the rows matters because it is compared with the order of
    // registration.
    const Registration expected[] = {
        {"font_cache_glyph", 2},     {"font_enable_sdf", 2},     {"font_get_uvs", 2},
        {"font_get_info", 1},        {"font_get_sdf_enabled", 1}, {"font_get_sdf_spread", 1},
        {"font_get_texture", 1},     {"font_sdf_spread", 2},
        {"draw_text", 3},            {"draw_text_ext", 5},
        {"draw_text_colour", 8},     {"draw_text_color", 8},
        {"draw_text_ext_colour", 10}, {"draw_text_ext_color", 10},
        {"draw_text_transformed", 6}, {"draw_text_ext_transformed", 8},
        {"draw_text_transformed_colour", 11}, {"draw_text_transformed_color", 11},
        {"draw_text_ext_transformed_colour", 13}, {"draw_text_ext_transformed_color", 13},
        {"string_width", 1},         {"string_height", 1},        {"string_width_ext", 3},
        {"string_height_ext", 3},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(FontTest, InfoListsGlyphsWithTheirKerning) {
    ASSERT_TRUE(LoadFonts({MainFixtureFont()}));
    const RValue& info = Call("font_get_info", {0});
    ASSERT_EQ(Value_Kind(&info), VALUE_OBJECT);
    ScopedValue glyphs, v, kerning, x, b;
    info.object->GetPropertyByName(glyphs.get(), "glyphs");
    ASSERT_EQ(Value_Kind(glyphs.get()), VALUE_OBJECT);
    glyphs->object->GetPropertyByName(v.get(), "V");
    ASSERT_EQ(Value_Kind(v.get()), VALUE_OBJECT);
    v->object->GetPropertyByName(kerning.get(), "kerning");
    ASSERT_EQ(Value_Kind(kerning.get()), VALUE_ARRAY);
    // The pairs are laid flat, character then amount, so V's three pairs make six items and the
    // first two are 65 and -2.
    ASSERT_EQ(kerning->array->length, 6);
    EXPECT_EQ(kerning->array->items[0].real, 65);
    EXPECT_EQ(kerning->array->items[1].real, -2);
    v->object->GetPropertyByName(x.get(), "x");
    EXPECT_EQ(x->real, 23 + 16) << "moved by the page entry";
    glyphs->object->GetPropertyByName(b.get(), "B");
    EXPECT_FALSE(b->object->HasMemberByName("kerning")) << "no pairs, no member";
    // An index without a font gives undefined instead of an object.
    EXPECT_EQ(Value_Kind(&Call("font_get_info", {7})), VALUE_UNDEFINED);
}

TEST_F(FontTest, SdfSwitchesAreOnlyForOutlineFontsAndMissingFontsReport) {
    ASSERT_TRUE(LoadFonts({MainFixtureFont()}));
    ReportCapture capture;
    Call("font_enable_sdf", {0, 1});
    Call("font_sdf_spread", {0, 8});
    Call("font_get_sdf_spread", {4});
    // The three calls report one line each, in call order, which the indexes below rely on. The
    // first two are refused for font 0, the third because slot 4 has no font.
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_NE(capture.Lines()[0].find("SDF rendering mode can only be dynamically enabled"), std::string::npos);
    EXPECT_NE(capture.Lines()[1].find("SDF spread value can only be changed"), std::string::npos);
    EXPECT_NE(capture.Lines()[2].find("font_get_sdf_spread() - font not found"), std::string::npos);
    // The refused calls must have left the font as it was loaded.
    EXPECT_EQ(Real("font_get_sdf_enabled", {0}), 0);
    EXPECT_EQ(Real("font_get_sdf_spread", {0}), 0) << "the file's spread";
}

}  // namespace

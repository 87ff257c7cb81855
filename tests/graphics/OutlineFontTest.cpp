/*
 * Loads outline fonts by name and follows their glyphs through the cache texture into drawn
 * batches. A font begins with an empty cache, and FindGlyph or Draw renders a glyph into a cell
 * when it is needed. A glyph's x tells where it stands: 0 or more inside the cache, -1 outside it.
 * Glyph pointers stay good while cells are dropped or given away, so tests hold on to one and
 * watch its x change. The fixture adds a sandboxed save area and game folder and a fixed place for
 * system fonts.
 */
#include "data/SandboxFixture.h"
#include "graphics/FontFixture.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/fonts/OutlineFonts.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/ScopedValue.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";
// The codes below 0x10000 of DejaVu Sans's Unicode charmap.
constexpr int32_t kDejaVuSansCodes = 5370;

// Outline fonts from DejaVu files, found among the system fonts of /usr/share or in a sandboxed
// save area and game folder.
class OutlineFontTest : public FontTest, protected SandboxWorld {
protected:
    void SetUp() override {
        FontTest::SetUp();
        EnterWorld();
        // Replaces any value already in the environment, so the system font search does not depend
        // on the settings of whoever runs the tests.
        setenv("XDG_DATA_DIRS", "/usr/share", 1);
        Font_Reset();
    }
    void TearDown() override {
        // Two tests shrink this global, to 64 and to 16, and the fonts of later tests need the
        // usual size.
        g_FontTexturePageSize = FONT_DEFAULT_TEXTURE_PAGE_SIZE;
        LeaveWorld();
        unsetenv("XDG_DATA_DIRS");
        FontTest::TearDown();
    }

    // A missing or broken file gives the index -1, so tests compare the result with null before
    // using it.
    CFontOV* Add(const char* name, float size = 24, int32_t first = 32, int32_t last = 128, int32_t antialias = 3) {
        const int32_t index = Font_AddFromFile(name, size, false, false, first, last, antialias);
        return Font_Get(index);
    }

    // The alpha bytes of the glyph's cell rectangle on the cache texture.
    static std::vector<uint8_t> CellAlphas(const CFontOV& font, const FontGlyph& glyph) {
        // The glyph must be in the cache, because an x of -1 does not name a cell. Pixels are four
        // bytes with alpha last: on a texture 64 wide, pixel 2 of row 1 has its alpha at (64 + 2)
        // * 4 + 3 = 267.
        std::vector<uint8_t> alphas;
        const DeviceTexture* texture = font.cache.texture;
        for (int32_t y = glyph.y; y < glyph.y + glyph.height; ++y)
            for (int32_t x = glyph.x; x < glyph.x + glyph.width; ++x)
                alphas.push_back(texture->pixels[(size_t(y) * size_t(texture->width) + size_t(x)) * 4 + 3]);
        return alphas;
    }

    BatchCapture capture;
};

TEST_F(OutlineFontTest, ABareNameIsFoundAmongTheSystemFontsWithEveryCharmapCode) {
    CFontOV* font = Add("dejavusans", 24, -5, 1000);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsFreeType());
    // The range asked for, -5 to 1000, is cut to 0 to 255. It does not limit the glyphs, which
    // follow the face's charmap.
    EXPECT_EQ(font->first, 0);
    EXPECT_EQ(font->last, 255) << "kerning is kept for the first 256 characters only";
    EXPECT_EQ(font->GlyphCount(), kDejaVuSansCodes + 1) << "every code below 0x10000, after the extra space";
    EXPECT_EQ(font->textureIndex, font->cache.textureIndex);
    EXPECT_GT(font->lineHeight, 24);
    // Kerning pairs belong to the right-hand glyph and are looked up by the character before it.
    const FontGlyph* v = font->FindGlyph('V');
    ASSERT_NE(v, nullptr);
    EXPECT_NE(CFontOV::FindKerning('A', v), nullptr) << "DejaVu kerns A V";
    EXPECT_EQ(font->FindGlyph(0x0100)->kerningCount, 0) << "no pairs past the last character";
    const auto spaces = std::count_if(font->glyphs.begin(), font->glyphs.end(),
                                      [](const FontGlyph* glyph) { return glyph->character == ' '; });
    EXPECT_EQ(spaces, 2) << "the face's own space and the extra one of slot 0";
    EXPECT_EQ(font->FindGlyph(0x4E00)->character, kMissingGlyphCharacter) << "no CJK: the substitute";

    const int32_t index = Font_AddFromFile("DejaVuSans", 24, false, false, 32, 128, 3);
    const RValue& info = Call("font_get_info", {double(index)});
    // The object member may be read only if the value really is an object, so a wrong kind has to
    // end the test here.
    ASSERT_EQ(Value_Kind(&info), VALUE_OBJECT);
    ScopedValue freetype;
    info.object->GetPropertyByName(freetype.get(), "freetype");
    EXPECT_TRUE(Value_ToBool(freetype.get()));
}

TEST_F(OutlineFontTest, TheSaveAreaComesBeforeTheGameFolderAndTheSystemFonts) {
    // Files named like the system's proportional face that hold the monospaced and the serif ones.
    fs::create_directories(fs::path(SavePath("DejaVuSans")).parent_path());
    // Neither copy has an extension, so the name has to match exactly as given. Each step then
    // removes the file that won and shows the next place in the search.
    fs::copy_file(std::string(kDejaVuFolder) + "DejaVuSansMono.ttf", SavePath("DejaVuSans"));
    fs::copy_file(std::string(kDejaVuFolder) + "DejaVuSerif.ttf", game / "DejaVuSans");
    const CFontOV* mono = Add("DejaVuSans");
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->GetGlyphShift('i'), mono->GetGlyphShift('M')) << "read from the save area";
    fs::remove(SavePath("DejaVuSans"));
    // The same name now gives another face, so the search runs anew for each font added.
    const CFontOV* serif = Add("DejaVuSans");
    ASSERT_NE(serif, nullptr);
    EXPECT_NE(serif->GlyphCount(), kDejaVuSansCodes + 1) << "read from the game folder";
    fs::remove(game / "DejaVuSans");
    const CFontOV* sans = Add("DejaVuSans");
    ASSERT_NE(sans, nullptr);
    EXPECT_EQ(sans->GlyphCount(), kDejaVuSansCodes + 1) << "found among the system fonts with \".ttf\"";
}

TEST_F(OutlineFontTest, NamesThatFindNothingGiveNoFont) {
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"a missing file", "NoSuchFace"},
        {"a path into the fonts folder", "truetype/dejavu/DejaVuSans.ttf"},
        {"a name that climbs", "..DejaVuSans"},
        {"an overlong name", std::string(3000, 'a')},
        {"no name", ""},
    };
    for (const auto& c : cases) {
        // Console text piles up, so it is cleared before each name; the comparison then proves
        // that there was exactly one message.
        console.text.clear();
        EXPECT_EQ(Font_AddFromFile(c.name.c_str(), 24, false, false, 32, 128, 3), -1) << c.what;
        EXPECT_EQ(console.text, "FreeType :: unable to find font file " + c.name + "\n") << c.what;
    }
    // This file is found but is no font, so the message speaks of opening it and not of finding
    // it.
    WriteText(game / "broken.ttf", "not a font at all");
    console.text.clear();
    EXPECT_EQ(Font_AddFromFile("broken.ttf", 24, false, false, 32, 128, 3), -1);
    EXPECT_NE(console.text.find("Unable to open font file broken.ttf"), std::string::npos) << console.text;
}

TEST_F(OutlineFontTest, GlyphsRenderOnFirstUseWithOrWithoutAntialiasing) {
    for (const int32_t antialias : {3, 0}) {
        CFontOV* font = Add("DejaVuSans", 24, 32, 128, antialias);
        ASSERT_NE(font, nullptr);
        const FontGlyph* a = font->FindGlyph('a');
        ASSERT_GE(a->x, 0) << "in the cache";
        std::set<uint8_t> alphas;
        // The cell is read straight after the lookup, since a later, taller glyph may drop it from
        // the cache.
        for (const char c : std::string("aWo@&")) {
            const FontGlyph* glyph = font->FindGlyph(c);
            for (uint8_t alpha : CellAlphas(*font, *glyph)) alphas.insert(alpha);
        }
        EXPECT_TRUE(alphas.count(255) && alphas.count(0)) << antialias;
        // Together with the check above, a size of no more than 2 means that 0 and 255 are the
        // only values.
        EXPECT_EQ(alphas.size() > 2, antialias != 0) << "coverage is one bit per pixel without antialiasing";
    }
}

TEST_F(OutlineFontTest, ATallerGlyphGrowsTheCellsAndEarlierGlyphsRenderAgain) {
    CFontOV* font = Add("DejaVuSans");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->cache.cellWidth, -1) << "no cells before the first glyph";
    // A dash is low, while a g reaches below the baseline, so the second lookup needs taller
    // cells.
    const FontGlyph* dash = font->FindGlyph('-');
    ASSERT_GE(dash->x, 0);
    const int32_t height = font->cache.cellHeight;
    const FontGlyph* tall = font->FindGlyph('g');
    EXPECT_GT(font->cache.cellHeight, height);
    EXPECT_GE(tall->x, 0);
    EXPECT_EQ(dash->x, -1) << "dropped by the new grid";
    font->FindGlyph('-');
    EXPECT_GE(dash->x, 0) << "rendered again at its next use";
}

TEST_F(OutlineFontTest, TheLeastRecentlyUsedCellIsReused) {
    // Set before Add, since the new font's cache takes its texture size from here.
    g_FontTexturePageSize = 64;  // room for a few cells only
    CFontOV* font = Add("DejaVuSans", 12);
    ASSERT_NE(font, nullptr);
    // The tallest and widest glyphs first, so that the grid stays as it is.
    for (const char c : std::string("W@|gjQJ")) font->FindGlyph(c);
    const int32_t cells = font->cache.cellCount;
    const FontGlyph* m = font->FindGlyph('M');
    ASSERT_GT(cells, 1);
    ASSERT_LT(cells, 26);
    const std::string letters = "ABCDEFGHIJKLNOPQRSTUVWXYZ";
    // With 9 cells, say, M and the letters A to H fill them all. The ninth letter, I, then takes
    // the cell of M, by that time the one unused for longest. The limit of 26 checked above keeps
    // the index within the 25 letters.
    for (int32_t i = 0; i < cells - 1; ++i) font->FindGlyph(letters[size_t(i)]);
    EXPECT_GE(m->x, 0) << "every cell used once";
    font->FindGlyph(letters[size_t(cells - 1)]);
    EXPECT_EQ(m->x, -1) << "the oldest glyph gave up its cell";
    EXPECT_GE(font->FindGlyph(letters[size_t(cells - 1)])->x, 0);
    EXPECT_EQ(font->cache.cellCount, cells) << "the grid never changed";
}

TEST_F(OutlineFontTest, SDFModeRendersAgainAndASpreadChangeWaitsForIt) {
    CFontOV* font = Add("DejaVuSans");
    ASSERT_NE(font, nullptr);
    font->SetSDFSpread(8);  // new fonts take the spread last given to FreeType
    const FontGlyph* o = font->FindGlyph('o');
    const int16_t plainWidth = o->width;
    font->SetSDFSpread(12);
    EXPECT_GE(o->x, 0) << "a spread change with SDF off leaves the cache";
    font->EnableSDF(true);
    EXPECT_EQ(o->x, -1);
    {
        BatchCapture lines;
        font->Draw(0, 0, CodePoints("o").data(), 0xffffff, 1);
    }
    EXPECT_GE(o->x, 0);
    // The spread of 12 given while SDF was off applies now, so the glyph is 24 pixels wider than
    // the plain one.
    EXPECT_EQ(o->width, plainWidth + 2 * 12) << "the distance field adds the spread on every side";
    font->SetSDFSpread(12);
    EXPECT_GE(o->x, 0) << "the same spread changes nothing";
    font->EnableSDF(false);
    font->FindGlyph('o');
    EXPECT_EQ(o->width, plainWidth);
}

TEST_F(OutlineFontTest, SDFGlyphsDrawWithTheGamesShaderAndLeaveTheSamplersAlone) {
    CFontOV* font = Add("DejaVuSans");
    ASSERT_NE(font, nullptr);
    font->EnableSDF(true);
    Shader game{};
    game.baseTextureStage = 0;
    // The shader is a local variable, so this global pointer has to be cleared again before the
    // test returns.
    g_ShaderState.current = &game;
    // Both sampler states start from known values, so a change left behind by Draw would show
    // below.
    g_RenderStates.SetSamplerState(0, 0, 0);
    g_RenderStates.SetSamplerState(0, 1, 0);
    font->Draw(10, 10, CodePoints("Hi").data(), 0xffffff, 1);
    EXPECT_EQ(g_ShaderState.current, &game);
    EXPECT_EQ(g_RenderStates.GetSamplerState(0, 0), 0u);
    EXPECT_EQ(g_RenderStates.GetSamplerState(0, 1), 0u);
    g_ShaderState.current = nullptr;
    size_t vertices = 0;
    // Summing over the batches makes the check independent of how they are split: two glyphs of
    // two triangles each are 2 * 6 = 12 vertices.
    for (const CapturedBatch& batch : capture.Take()) vertices += size_t(batch.count);
    EXPECT_EQ(vertices, 12u);
}

TEST_F(OutlineFontTest, AGlyphLargerThanTheCacheTextureDrawsNothing) {
    g_FontTexturePageSize = 16;
    CFontOV* font = Add("DejaVuSans", 48);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->cache.textureWidth, 16);
    // The lookup still gives a glyph and not null. Only its cell is missing, and Draw has to skip
    // it.
    const FontGlyph* w = font->FindGlyph('W');
    EXPECT_EQ(w->x, -1);
    font->Draw(0, 0, CodePoints("W.W").data(), 0xffffff, 1);
    EXPECT_TRUE(capture.Take().empty()) << "cells a line high do not fit a 16 x 16 texture";
}

}  // namespace

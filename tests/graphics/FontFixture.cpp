/*
 * Describes small fonts, writes them with one page entry into a data file in memory, and walks
 * that file's chunks to hand them to the page entry and font loaders. LoadFonts chains BuildFonts
 * and LoadBytes; a test that alters bytes calls those two itself and finds the font records
 * through FontChunkOffset. The loaded fonts land in global tables, which TearDown empties so that
 * indexes start at 0 again in the next test.
 */
#include "graphics/FontFixture.h"

#include "graphics/GraphicsModule.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/text/TextDraw.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/containers/GameDataView.h"

#include <cstring>

datafile::FontGlyphDef FixtureGlyph(uint16_t character, int16_t shift, int16_t width, int16_t x, int16_t offset,
                                    std::vector<std::pair<uint16_t, int16_t>> kerning) {
    datafile::FontGlyphDef glyph;
    glyph.character = character;
    glyph.x = x;
    glyph.y = 1;
    glyph.width = width;
    // A glyph without width has no height either, so the space has no image at all.
    glyph.height = width > 0 ? 12 : 0;
    glyph.shift = shift;
    glyph.offset = offset;
    glyph.kerning = std::move(kerning);
    return glyph;
}

datafile::FontDef MainFixtureFont(const std::string& name) {
    datafile::FontDef font;
    font.name = name;
    font.typeface = "Fixture Sans";
    font.pageEntry = 0;
    font.lineHeight = 20;
    font.glyphs = {FixtureGlyph(32, 5, 0), FixtureGlyph(65, 12, 10, 1, 1), FixtureGlyph(66, 10, 8, 13),
                   FixtureGlyph(67, 0, 6, 41), FixtureGlyph(86, 9, 9, 23, 0, {{65, -2}, {66, -1}, {86, 3}}),
                   FixtureGlyph(9647, 7, 6, 33)};
    return font;
}

void FontTest::SetUp() {
    BuiltinCalls::SetUp();
    Function_Graphics_Init();
    // The page the fixture's page entry names.
    GR_Texture_Create_Empty(128, 64, false, false, SURFACE_RGBA8);
}

void FontTest::TearDown() {
    GR_Text_Shutdown();
    Font_Reset();
    g_DrawState.CornerTagMode = false;
    GR_Texture_Free_All();
    BuiltinCalls::TearDown();
}

std::vector<uint8_t> FontTest::BuildFonts(const std::vector<datafile::FontDef>& fonts) {
    datafile::DataFileWriter writer;
    datafile::PageEntryDef entry;
    // Glyph positions are relative to this corner: V at x 23 lies at 16 + 23 = 39 on the texture.
    entry.x = 16, entry.y = 32;
    entry.width = entry.height = entry.cropWidth = entry.cropHeight = entry.originalWidth = entry.originalHeight = 64;
    const std::vector<datafile::Ref> places = datafile::WriteTexturePageEntries(writer, {entry});
    datafile::WriteFonts(writer, fonts, places);
    return writer.Build();
}

bool FontTest::LoadFonts(const std::vector<datafile::FontDef>& fonts, int32_t formatVersion) {
    return LoadBytes(BuildFonts(fonts), formatVersion);
}

bool FontTest::LoadBytes(std::vector<uint8_t> bytes, int32_t formatVersion) {
    // The view takes a pointer into these bytes, so they are kept in the fixture rather than in a
    // local.
    file_ = std::move(bytes);
    GameDataView view(file_.data(), uint32_t(file_.size()));
    // The first chunk header follows the file's 8 leading bytes.
    uint64_t at = 8;
    for (GameDataChunk chunk; view.NextChunk(&at, &chunk);) {
        if (chunk.tag == ChunkTag("TPAG")) TexturePageEntry_LoadChunk(chunk);
        if (chunk.tag == ChunkTag("FONT")) Font_Load(chunk, formatVersion);
    }
    // The loop also ends when the view fails, so only this check tells a damaged file from a
    // finished walk.
    return !view.Failed();
}

uint32_t FontTest::FontChunkOffset(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> copy = bytes;
    GameDataView view(copy.data(), uint32_t(copy.size()));
    uint64_t at = 8;
    for (GameDataChunk chunk; view.NextChunk(&at, &chunk);) {
        if (chunk.tag == ChunkTag("FONT")) return chunk.offset;
    }
    return 0;
}

std::vector<int32_t> CodePoints(const std::string& text) {
    std::vector<int32_t> points;
    // Going through unsigned char keeps bytes above 127 from becoming negative code points.
    for (unsigned char c : text) points.push_back(c);
    points.push_back(0);
    return points;
}

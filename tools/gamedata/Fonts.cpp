/*
 * Turns one font source into a glyph image and the font's record. The characters are gathered
 * first, from fixed ranges and from the texts of the font's languages; the rasteriser then draws
 * them into an atlas, whose metrics are copied to the record and whose coverage becomes the alpha
 * of white texels. Each failure is reported at the font's row of fonts.json.
 */
#include "gamedata/Fonts.h"

#include "fontraster/FontRaster.h"
#include "gamedata/SourceError.h"
#include "gamedata/TextFit.h"
#include "gamedata/TexturePacker.h"

#include <algorithm>
#include <set>

namespace gamedata {

namespace {

// Glyph cells are laid out in rows of this width, with a pixel between them.
constexpr int32_t kAtlasWidth = 512;
// Glyph codes are 16 bits wide in the data file.
constexpr uint32_t kLastGlyphCode = 0xffff;

// The printable ASCII and Latin-1 characters, then every character of the texts of the font's
// languages and its upper-case form (menus upper-case some texts), ascending.
std::vector<uint16_t> Characters(const FontSource& font, const std::string& sourceDirectory) {
    // The set drops duplicates and keeps the codes ascending, the order in which they go to the
    // rasteriser.
    std::set<uint16_t> characters;
    for (uint16_t c = 32; c <= 126; ++c) characters.insert(c);
    for (uint16_t c = 160; c <= 255; ++c) characters.insert(c);
    for (const std::string& code : LanguagesOfFont(font.index)) {
        const auto texts = LoadLocaleTexts(sourceDirectory, code);
        // A language without texts adds nothing; the fixed ranges above still give the font its
        // basic characters.
        if (!texts) continue;
        for (const auto& [key, text] : *texts) {
            const std::vector<uint32_t> points = CodePoints(text);
            for (const std::vector<uint32_t>& form : {points, UpperCase(points)}) {
                for (uint32_t c : form) {
                    // Control characters such as line breaks need no glyph. Codes above 0xffff are
                    // skipped before the cast, which would otherwise turn 0x1f600 into the
                    // unrelated 0xf600.
                    if (c >= 32 && c <= kLastGlyphCode) characters.insert(uint16_t(c));
                }
            }
        }
    }
    return {characters.begin(), characters.end()};
}

}  // namespace

Image RasteriseFont(const FontSource& font, datafile::FontDef& d, const std::string& sourceDirectory) {
    const std::string file = sourceDirectory + "/fonts.json";
    const std::vector<uint16_t> characters = Characters(font, sourceDirectory);
    fontraster::Atlas atlas;
    std::string error;
    fontraster::Style style;
    style.omitMissing = true;
    style.scale = font.scale;
    style.advances = font.advances;
    if (!fontraster::Rasterise(font.face, font.size, characters, kAtlasWidth, &atlas, &error, style)) {
        throw SourceError(file, font.line, "font " + font.name + ": " + error);
    }
    // Also guards front() and back() below, which need one glyph at least.
    if (atlas.glyphs.empty()) throw SourceError(file, font.line, "font " + font.name + ": the face has none of its characters");
    if (atlas.height + 2 > kTexturePageSize) throw SourceError(file, font.line, "font " + font.name + " does not fit a texture page");
    d.name = font.name;
    d.typeface = atlas.family;
    // The record holds the scaled size: a font of size 8 at scale 2 is stored as 16.
    d.size = float(font.size * font.scale);
    d.antialias = 0;
    d.first = atlas.glyphs.front().character;
    d.last = atlas.glyphs.back().character;
    d.ascender = atlas.ascender;
    d.lineHeight = atlas.lineHeight;
    for (const fontraster::Glyph& g : atlas.glyphs) {
        datafile::FontGlyphDef glyph;
        glyph.character = g.character;
        glyph.x = int16_t(g.x);
        glyph.y = int16_t(g.y);
        glyph.width = int16_t(g.width);
        glyph.height = int16_t(g.height);
        glyph.shift = int16_t(g.shift);
        glyph.offset = int16_t(g.offset);
        glyph.kerning = g.kerning;
        d.glyphs.push_back(std::move(glyph));
    }
    Image image(atlas.width, atlas.height);
    for (int32_t y = 0; y < atlas.height; ++y) {
        for (int32_t x = 0; x < atlas.width; ++x) {
            const uint8_t alpha = atlas.coverage[size_t(y) * size_t(atlas.width) + size_t(x)];
            // Coverage goes to the top byte over white, so 255 gives 0xffffffff; texels without
            // coverage are left as the image was created.
            if (alpha) image.Set(x, y, uint32_t(alpha) << 24 | 0xffffff);
        }
    }
    return image;
}

}  // namespace gamedata

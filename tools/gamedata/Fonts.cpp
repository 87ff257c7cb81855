#include "gamedata/Fonts.h"

#include "fontraster/FontRaster.h"
#include "gamedata/SourceError.h"
#include "gamedata/TexturePacker.h"

namespace gamedata {

namespace {

constexpr const char* kTypeface = "DejaVu Sans";
constexpr const char* kRegularFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Glyph cells are laid out in rows of this width, with a pixel between them.
constexpr int32_t kAtlasWidth = 512;

// The printable ASCII and Latin-1 characters.
std::vector<uint16_t> Characters() {
    std::vector<uint16_t> characters;
    for (uint16_t c = 32; c <= 126; ++c) characters.push_back(c);
    for (uint16_t c = 160; c <= 255; ++c) characters.push_back(c);
    return characters;
}

}  // namespace

Image RasteriseFont(const FontSource& font, datafile::FontDef& d, const std::string& file) {
    const std::vector<uint16_t> characters = Characters();
    fontraster::Atlas atlas;
    std::string error;
    if (!fontraster::Rasterise(font.bold ? kBoldFile : kRegularFile, font.size, characters, kAtlasWidth, &atlas, &error)) {
        throw SourceError(file, font.line, "font " + font.name + ": " + error);
    }
    if (atlas.height + 2 > kTexturePageSize) throw SourceError(file, font.line, "font " + font.name + " does not fit a texture page");
    d.name = font.name;
    d.typeface = kTypeface;
    d.size = float(font.size);
    d.bold = font.bold;
    d.first = characters.front();
    d.last = characters.back();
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
            if (alpha) image.Set(x, y, uint32_t(alpha) << 24 | 0xffffff);
        }
    }
    return image;
}

}  // namespace gamedata

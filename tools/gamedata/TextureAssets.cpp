/*
 * Builds the tables of sprites, tile sets and fonts, and the texture pages they are drawn on, from
 * the rows of a GameSource. Each table is sized by its highest index and filled by index, with
 * holes handled per table. One packer is shared by all of them, so a page entry number counts
 * across sprites, tile sets, fonts and the fallback image, and changing the order of packing
 * renumbers the entries. The entries and pages are taken from the packer only after the last image
 * is in.
 */
#include "gamedata/TextureAssets.h"

#include "gamedata/Fonts.h"
#include "gamedata/SourceError.h"
#include "gamedata/TexturePacker.h"

#include <algorithm>

namespace gamedata {

namespace {

constexpr int32_t kTileSize = 16;
// A tile sheet is 40 * 16 = 640 pixels wide, which fits a 1024 pixel page with its padding.
constexpr int32_t kTileColumns = 40;

// The mask of a frame in the data file's layout: a bit per pixel, set where the pixel is not
// transparent, rows of (width + 7) / 8 bytes with the leftmost pixel in the high bit.
std::vector<uint8_t> MaskOf(const Image& image) {
    // Rows are padded to whole bytes: a width of 9 gives (9 + 7) / 8 = 2 bytes per row. Pixel x =
    // 10 then lands in byte 1 with the bit 0x80 >> 2 = 0x20.
    const size_t rowBytes = (size_t(image.width) + 7) / 8;
    std::vector<uint8_t> mask(rowBytes * size_t(image.height), 0);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            if (image.Alpha(x, y) != 0) mask[size_t(y) * rowBytes + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return mask;
}

// The box of the pixels that are not transparent in any frame; (0, 0, 0, 0) when there is none.
void OpaqueBox(const std::vector<Image>& frames, datafile::SpriteDef& d) {
    // The start values lose against any real pixel, and right stays -1 until one is found, which
    // the test after the loops relies on.
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (const Image& image : frames) {
        for (int32_t y = 0; y < image.height; ++y) {
            for (int32_t x = 0; x < image.width; ++x) {
                if (image.Alpha(x, y) == 0) continue;
                left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) left = top = right = bottom = 0;
    d.bboxLeft = left, d.bboxTop = top, d.bboxRight = right, d.bboxBottom = bottom;
}

// Draws or copies the frames one by one, packs each and notes its page entry, so frameEntries[f]
// belongs to frame f. The box is worked out last because the automatic mode needs all the frames
// together.
datafile::SpriteDef BuildSprite(const SpriteSource& s, TexturePacker& packer, const std::string& file) {
    datafile::SpriteDef d;
    d.name = s.name;
    d.width = s.width;
    d.height = s.height;
    d.originX = s.originX;
    d.originY = s.originY;
    d.collisionKind = s.collisionKind;
    d.bboxMode = s.bboxMode;
    d.frameCount = s.frames;
    d.playbackSpeed = float(s.speed);
    std::vector<Image> frames;
    for (int32_t f = 0; f < s.frames; ++f) {
        // For ART the frames come from the source, so artFrames must hold at least s.frames
        // images; other recipes are drawn from the frame number and the frame count.
        frames.push_back(s.recipe == Recipe::ART ? s.artFrames[size_t(f)]
                                                 : DrawRecipe(s.recipe, s.width, s.height, s.colour, f, s.frames, s.text));
        const int32_t entry = packer.Add(frames.back());
        if (entry < 0) throw SourceError(file, s.line, "sprite " + s.name + " does not fit a texture page");
        d.frameEntries.push_back(entry);
        // Only precise sprites test pixels; the others collide by their box.
        if (s.collisionKind == 1) d.masks.push_back(MaskOf(frames.back()));
    }
    if (s.bboxMode == 0) {
        OpaqueBox(frames, d);
    } else if (s.bboxMode == 1) {
        // The box edges are inclusive: a sprite 16 pixels wide has its right edge at 15.
        d.bboxLeft = d.bboxTop = 0, d.bboxRight = s.width - 1, d.bboxBottom = s.height - 1;
    } else {
        // Any other mode takes the row's own box, in the order left, top, right, bottom.
        d.bboxLeft = s.bbox[0], d.bboxTop = s.bbox[1], d.bboxRight = s.bbox[2], d.bboxBottom = s.bbox[3];
    }
    return d;
}

// Black and magenta squares: a texture that is not loaded yet is plain to see.
Image FallbackImage() {
    Image image(16, 16);
    for (int32_t y = 0; y < 16; ++y) {
        // The squares are 8 pixels wide: (8, 0) gives 1 + 0, odd, so magenta; (8, 8) gives 1 + 1,
        // even, so black.
        for (int32_t x = 0; x < 16; ++x) image.Set(x, y, ((x / 8 + y / 8) & 1) ? 0xffff00ff : 0xff000000);
    }
    return image;
}

// The highest index plus one, not the number of rows: indexes 0, 2 and 5 give 6, and no rows give
// 0.
template <typename Row>
int32_t TableSize(const std::vector<Row>& rows) {
    int32_t count = 0;
    for (const Row& r : rows) count = std::max(count, r.index + 1);
    return count;
}

}  // namespace

TextureAssets BuildTextureAssets(const GameSource& game) {
    TextureAssets out;
    TexturePacker packer;
    const std::string spriteFile = game.directory + "/sprites.json";
    out.sprites.resize(size_t(TableSize(game.sprites)));
    for (size_t i = 0; i < out.sprites.size(); ++i) {
        // Rows may stand in any order in the source; when two share an index the first one wins.
        const auto row = std::find_if(game.sprites.begin(), game.sprites.end(), [&](const auto& s) { return s.index == int32_t(i); });
        if (row != game.sprites.end()) {
            out.sprites[i] = BuildSprite(*row, packer, spriteFile);
            continue;
        }
        // The filler goes through BuildSprite like a real row, and the sprites after the hole keep
        // their index.
        SpriteSource blank;
        blank.name = "spr_placeholder_" + std::to_string(i);
        blank.recipe = Recipe::BLANK;
        blank.width = blank.height = 1;
        out.sprites[i] = BuildSprite(blank, packer, spriteFile);
    }
    // Tile sets are packed in index order after the sprites; a hole stays an empty slot.
    out.tileSets.resize(size_t(TableSize(game.tileSets)));
    for (size_t i = 0; i < out.tileSets.size(); ++i) {
        datafile::TileSetDef& d = out.tileSets[i];
        const auto t = std::find_if(game.tileSets.begin(), game.tileSets.end(), [&](const auto& r) { return r.index == int32_t(i); });
        d.empty = t == game.tileSets.end();
        if (d.empty) continue;
        d.name = t->name;
        d.tileWidth = d.tileHeight = kTileSize;
        d.tileColumns = kTileColumns;
        d.tileCount = t->tiles;
        // Each tile has a single frame, itself: three tiles give 0, 1, 2.
        for (int32_t tile = 0; tile < t->tiles; ++tile) d.frames.push_back(uint32_t(tile));
        d.pageEntry = packer.Add(DrawTileSet(t->tiles, kTileColumns, kTileSize, t->colour, t->walls, t->style));
    }
    const std::string fontFile = game.directory + "/fonts.json";
    const auto fontZero = std::find_if(game.fonts.begin(), game.fonts.end(), [](const auto& f) { return f.index == 0; });
    for (int32_t i = 0; i < TableSize(game.fonts); ++i) {
        const auto row = std::find_if(game.fonts.begin(), game.fonts.end(), [&](const auto& f) { return f.index == i; });
        // This is a copy, so renaming it below leaves the source's font alone. Without a font 0 a
        // hole falls back to a default FontSource.
        FontSource font = row != game.fonts.end() ? *row : fontZero != game.fonts.end() ? *fontZero : FontSource{};
        if (row == game.fonts.end()) font.name = "fnt_placeholder_" + std::to_string(i);
        datafile::FontDef d;
        d.pageEntry = packer.Add(RasteriseFont(font, d, fontFile));
        // A filler copied from font 0 also carries that font's line, so an error points there.
        if (d.pageEntry < 0) throw SourceError(fontFile, font.line, "font " + font.name + " does not fit a texture page");
        out.fonts.push_back(d);
    }
    // Packed last, so that the fallback does not shift the entry numbers of the assets.
    out.fallbackEntry = packer.Add(FallbackImage());
    out.entries = packer.Entries();
    out.pages = packer.Pages();
    return out;
}

}  // namespace gamedata

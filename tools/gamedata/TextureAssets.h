#pragma once

#include "datafile/GameChunks.h"
#include "gamedata/GameSource.h"

#include <vector>

namespace gamedata {

// Everything drawn on texture pages: the sprites, tile sets and fonts (dense tables: a hole in the
// sprite table holds a 1 x 1 transparent sprite, one in the font table a copy of font 0), their
// page entries and pages, and the image drawn while a texture is not loaded.
struct TextureAssets {
    std::vector<datafile::SpriteDef> sprites;
    std::vector<datafile::TileSetDef> tileSets;
    std::vector<datafile::FontDef> fonts;
    std::vector<datafile::PageEntryDef> entries;
    std::vector<datafile::TexturePageDef> pages;
    int32_t fallbackEntry = -1;
};

// Draws every frame, tile set and font and packs them in index order (sprites, tile sets, fonts,
// then the fallback image); an image larger than a page is a SourceError.
TextureAssets BuildTextureAssets(const GameSource& game);

// The name the fallback image is found by.
inline constexpr const char* kFallbackImageName = "fallbacktexture";

}  // namespace gamedata

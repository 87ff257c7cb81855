#pragma once

#include "datafile/GameChunks.h"
#include "gamedata/GameSource.h"

#include <vector>

namespace gamedata {

// Everything drawn on texture pages: the sprites and tile sets (dense tables, a hole in the
// sprite table holding a 1 x 1 transparent sprite), their page entries and pages, and the image
// drawn while a texture is not loaded.
struct TextureAssets {
    std::vector<datafile::SpriteDef> sprites;
    std::vector<datafile::TileSetDef> tileSets;
    std::vector<datafile::PageEntryDef> entries;
    std::vector<datafile::TexturePageDef> pages;
    int32_t fallbackEntry = -1;
};

// Draws every frame and tile set from its recipe and packs them in index order (sprites, then tile
// sets, then the fallback image); a frame larger than a page is a SourceError.
TextureAssets BuildTextureAssets(const GameSource& game);

// The name the fallback image is found by.
inline constexpr const char* kFallbackImageName = "fallbacktexture";

}  // namespace gamedata

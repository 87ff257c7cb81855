#pragma once

#include <cstdint>

struct CLayerTilemapElement;

// The 32-bit tilemap cell: a tile index in the low 19 bits (0 is the empty tile) and three
// transform bits. Bits 19-27 and 31 mean nothing to the tile functions and are kept as written.
inline constexpr uint32_t TILE_INDEX_MASK = 0x7FFFF;
inline constexpr uint32_t TILE_MIRROR = 0x10000000;
inline constexpr uint32_t TILE_FLIP = 0x20000000;
inline constexpr uint32_t TILE_ROTATE = 0x40000000;

struct TileCell {
    uint32_t word;

    uint32_t Index() const { return word & TILE_INDEX_MASK; }
    bool Mirrored() const { return (word & TILE_MIRROR) != 0; }
    bool Flipped() const { return (word & TILE_FLIP) != 0; }
    bool Rotated() const { return (word & TILE_ROTATE) != 0; }
};

// ANDed into every cell as it is drawn, with the element's own mask; 0x7FFFFFFF once the layer
// pools exist, so bit 31 never reaches drawing at first.
extern uint32_t Tilemap_GlobalMask;

// Whether a cell block of width x height words (both at least 0) can be held: its byte size must
// fit a 32-bit count, so a product that a 32-bit multiply would wrap is refused.
bool Tilemap_CellCountFits(int64_t width, int64_t height);

// Gives the tilemap a new owned cell array of width x height (each below 1 becomes 1), keeping
// the cells that lie in both sizes; new cells are empty. False, with the map unchanged, for a
// size whose cell count does not fit a 32-bit count.
bool Layer_ResizeTilemap(CLayerTilemapElement* tilemap, int32_t width, int32_t height);

#pragma once

#include <cstdint>

class CBackground;
struct CLayer;
struct CLayerTilemapElement;
struct VisibleBounds;

// Draws the cells of a tilemap that the view rectangle can see as textured quads, reserved from the
// vertex batch in blocks so that a large visible map costs few batch calls. With a layer the map
// sits at its own position plus the layer's offset and at the current draw depth; without one (the
// draw builtin) at (x, y) and `depth`. A tile set that does not exist draws nothing.
void Draw_TilemapElement(const VisibleBounds& view, const CLayer* layer, const CLayerTilemapElement* element, float x,
                         float y, float depth);

// Draws one cell word of the tile set at (x, y) with the current draw colour and alpha; `frame` is
// taken modulo the tile set's frames per tile. Not culled against the view.
void Draw_Tile(const VisibleBounds& view, const CBackground* tileSet, uint32_t word, int32_t frame, float x, float y,
               float depth);

#pragma once

#include <cstdint>

struct DeviceTexture;
struct TexturePageEntry;

// Textured rectangles: a whole texture of the texture table (by index) or a page entry, placed,
// stretched, rotated (angles in radians, rotation skipped below a small threshold), cut to a
// part, coloured per corner, moved to four free corners or tiled. Each routine appends its
// vertices (24-byte layout, z = GR_Depth) to the vertex batch; nothing reaches the device here.
// Every routine answers false when the entry is null or its texture cannot be had, and true
// otherwise, also when nothing visible was drawn. Alphas are 0..1; colours are script colours.
// A page entry whose crop width or height is 0 is drawn as if it were 1.

bool GR_Texture_Draw(int32_t texture, float x, float y);
bool GR_PageEntry_Draw(const TexturePageEntry* entry, float x, float y);

bool GR_Texture_Draw_Ext(int32_t texture, float originX, float originY, float x, float y, float xScale, float yScale,
                         float angle, int32_t colour, float alpha);
bool GR_PageEntry_Draw_Ext(const TexturePageEntry* entry, float originX, float originY, float x, float y,
                           float xScale, float yScale, float angle, int32_t colour, float alpha);

// A rectangle of the image (of a page entry, in its untrimmed image) drawn with its top-left at
// (x, y).
bool GR_Texture_Draw_Part(int32_t texture, float left, float top, float width, float height, float x, float y,
                          float xScale, float yScale, float angle, int32_t colour, float alpha);
bool GR_PageEntry_Draw_Part(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                            float y, float xScale, float yScale, float angle, int32_t colour, float alpha);

// As the part draws, with a colour per corner (top-left, top-right, bottom-right, bottom-left).
bool GR_Texture_Draw_General(int32_t texture, float left, float top, float width, float height, float x, float y,
                             float xScale, float yScale, float angle, int32_t colour1, int32_t colour2,
                             int32_t colour3, int32_t colour4, float alpha);
bool GR_PageEntry_Draw_General(const TexturePageEntry* entry, float left, float top, float width, float height,
                               float x, float y, float xScale, float yScale, float angle, int32_t colour1,
                               int32_t colour2, int32_t colour3, int32_t colour4, float alpha);

// The entry on four free corners: top-left, top-right, bottom-right, bottom-left.
bool GR_PageEntry_Draw_Pos(const TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                           float x4, float y4, int32_t colour, float alpha);

// Tiles over a region given in room pixels.
bool GR_Texture_Draw_Tiled(int32_t texture, float originX, float originY, float x, float y, float xScale,
                           float yScale, bool tileHorizontally, bool tileVertically, float regionLeft,
                           float regionTop, float regionWidth, float regionHeight, int32_t colour, float alpha);

// What a tiled page-entry draw covers: the visible bounds of the view being drawn, and whether a
// perspective camera of a version-2 game draws it (then one untiled sprite is drawn).
struct TiledDrawArea {
    float left, top, right, bottom;
    bool perspective;
};
bool GR_PageEntry_Draw_Tiled(const TexturePageEntry* entry, float originX, float originY, float x, float y,
                             float xScale, float yScale, bool tileHorizontally, bool tileVertically,
                             const TiledDrawArea& area, int32_t colour, float alpha);

// Six vertices (two triangles) on four corners with the given texture rectangle and colour words.
bool GR_Texture_Draw_Quad(DeviceTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4, float uLeft, float vTop, float uRight, float vBottom, uint32_t c1, uint32_t c2,
                          uint32_t c3, uint32_t c4);

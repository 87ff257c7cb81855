#pragma once

#include <cstdint>
#include <vector>

struct DeviceTexture;
struct FontGlyph;
struct FT_FaceRec_;

// One cell of a glyph cache: a rectangle of the cache texture that holds one glyph's image, linked
// in most-recently-used order.
struct GlyphCacheCell {
    GlyphCacheCell* next = nullptr;
    GlyphCacheCell* previous = nullptr;
    FontGlyph* glyph = nullptr;  // null while the cell is free
    int32_t x = 0, y = 0;        // on the texture
    int32_t lastUsed = 0;        // frame number
};

// The images of an outline font's glyphs, rendered on first use into equal cells of one texture
// and reused least recently used first. The cells grow (dropping every glyph) when a glyph does not
// fit. Main thread only.
class GlyphCache {
public:
    // Empties the cache and lays a new grid of cells over the texture (none while the cell size is
    // unknown). Pending draws are flushed first: they may use the texture.
    void Reset();
    // Renders the glyph through the face into the least recently used cell and returns that cell;
    // the glyph's place, size and advance become the rendered ones. Null, with the glyph left out of
    // the cache, when there is no texture or cell to take it or its image cannot fit the texture.
    GlyphCacheCell* Render(FontGlyph* glyph, int32_t frame, bool antialias);
    // Forgets the cells, the face and the texture (which belong to the font).
    void Forget();

    GlyphCacheCell* head = nullptr;  // most recently used
    GlyphCacheCell* tail = nullptr;  // least recently used
    DeviceTexture* texture = nullptr;
    FT_FaceRec_* face = nullptr;
    int32_t textureIndex = -1;
    int32_t cellCount = 0;
    int32_t cellWidth = -1, cellHeight = -1;
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t paddingX = 2, paddingY = 2;
    bool sdf = false;
    int32_t spread = 0;

private:
    // Clears a rectangle of the texture's pixel block to white with alpha 0, cut to the texture.
    void ClearRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void MoveToHead(GlyphCacheCell* cell);

    std::vector<GlyphCacheCell> cells_;
};

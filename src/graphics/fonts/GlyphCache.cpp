/*
 * Rasterises single glyphs of a FreeType face into a grid of equal cells on one texture, with the
 * cells in a doubly linked list, most recently used first. Render measures the image, enlarges the
 * cells through Reset when it does not fit, takes the tail cell, and copies the coverage into the
 * texture's pixel block before passing on the changed rectangle. A glyph whose x and y are -1 has
 * no cell; Reset and eviction both leave that mark. Cell pointers hold only until the next Reset,
 * which Render itself may run.
 */
#include "graphics/fonts/GlyphCache.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/fonts/FontGlyph.h"

#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Same white as the glyph pixels, so filtering across a glyph's edge blends alpha alone and gives
// no dark rim.
constexpr uint32_t kClearPixel = 0x00FFFFFF;  // white with alpha 0
constexpr int32_t kBytesPerPixel = 4;

// 26.6 units rounded up to whole pixels, held to what a glyph record can store.
int16_t CeilPixels(FT_Pos value) {
    // Adding 63 before the shift rounds up: 64 gives 1, 65 gives 2, -65 gives -1.
    return int16_t(std::clamp<FT_Pos>((value + 63) >> 6, INT16_MIN, INT16_MAX));
}

// The coverage of pixel x of a bitmap row, 0..255; 0 for the pixel modes that carry none.
uint8_t Coverage(const uint8_t* row, int32_t x, unsigned char mode) {
    // Packed modes keep the leftmost pixel in the highest bits, and the factors stretch the
    // largest value to 255 (3 * 85, 15 * 17). In GRAY2, pixel 5 is in byte 1, shifted down by 4; a
    // value of 2 there gives 170.
    switch (mode) {
    case FT_PIXEL_MODE_MONO: return (row[x >> 3] >> (7 - (x & 7)) & 1) ? 255 : 0;
    case FT_PIXEL_MODE_GRAY2: return uint8_t((row[x >> 2] >> (6 - 2 * (x & 3)) & 3) * 85);
    case FT_PIXEL_MODE_GRAY4: return uint8_t((row[x >> 1] >> (4 - 4 * (x & 1)) & 15) * 17);
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V: return row[x];
    default: return 0;
    }
}

// Row r (from the top) of a bitmap: a negative pitch stores the rows bottom first.
const uint8_t* BitmapRow(const FT_Bitmap& bitmap, int32_t r) {
    const int64_t pitch = bitmap.pitch;
    // With pitch -4 and 3 rows the top row starts at byte 8 and row 2 at byte 0.
    const int64_t start = pitch < 0 ? -pitch * (int64_t(bitmap.rows) - 1) : 0;
    return bitmap.buffer + start + pitch * r;
}

}  // namespace

void GlyphCache::Forget() {
    // Unlike Reset this writes nothing to the glyphs, so their records need not exist any more.
    // With the texture and face null, Render returns null.
    cells_.clear();
    head = tail = nullptr;
    cellCount = 0;
    face = nullptr;
    texture = nullptr;
    textureIndex = -1;
}

void GlyphCache::Reset() {
    GR_VertexBuilder_Flush();
    for (GlyphCacheCell& cell : cells_) {
        if (cell.glyph) cell.glyph->x = cell.glyph->y = -1;
    }
    cells_.clear();
    head = tail = nullptr;
    cellCount = 0;
    if (cellWidth <= 0 || cellHeight <= 0) return;
    const int32_t stepX = cellWidth + 2 * paddingX, stepY = cellHeight + 2 * paddingY;
    // A 256 x 256 texture with 20 x 30 cells and padding 2 has steps of 24 and 34, so 7 * 10 = 70
    // cells. Cells too large for the texture still give one cell, which Render refuses to use.
    const int64_t count = std::max<int64_t>(1, int64_t(textureHeight / stepY) * (textureWidth / stepX));
    cells_.resize(size_t(count));
    int32_t x = paddingX, y = paddingY;
    for (size_t i = 0; i < cells_.size(); ++i) {
        GlyphCacheCell& cell = cells_[i];
        cell.x = x, cell.y = y;
        cell.previous = i > 0 ? &cells_[i - 1] : nullptr;
        cell.next = i + 1 < cells_.size() ? &cells_[i + 1] : nullptr;
        x += stepX;
        // Only the cell itself has to fit here, not its right padding; ClearRect cuts off padding
        // that passes the edge.
        if (x > textureWidth - cellWidth) {
            x = paddingX;
            y += stepY;
        }
    }
    head = &cells_.front();
    tail = &cells_.back();
    cellCount = int32_t(count);
}

void GlyphCache::MoveToHead(GlyphCacheCell* cell) {
    // This also covers a list of one cell, which would otherwise be linked to itself.
    if (cell == head) return;
    if (cell->previous) cell->previous->next = cell->next;
    if (cell->next) cell->next->previous = cell->previous;
    // Must come before previous is cleared, or the tail would be lost.
    if (cell == tail) tail = cell->previous;
    cell->previous = nullptr;
    cell->next = head;
    if (head) head->previous = cell;
    head = cell;
}

void GlyphCache::ClearRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t left = std::max(0, x), top = std::max(0, y);
    const int32_t right = std::min(textureWidth, x + width), bottom = std::min(textureHeight, y + height);
    for (int32_t row = top; row < bottom; ++row) {
        // Rows are taken to be textureWidth pixels apart with no gap, so textureWidth has to be
        // the texture's real width.
        auto* pixel = reinterpret_cast<uint32_t*>(texture->pixels + (int64_t(row) * textureWidth + left) * kBytesPerPixel);
        std::fill(pixel, pixel + std::max(0, right - left), kClearPixel);
    }
}

GlyphCacheCell* GlyphCache::Render(FontGlyph* glyph, int32_t frame, bool antialias) {
    if (!texture || !texture->pixels || !face) return nullptr;
    FT_GlyphSlot slot = face->glyph;
    const FT_UInt index = FT_Get_Char_Index(face, glyph->character);
    bool rendered = FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0;
    // An outline larger than the texture can never take a cell; it is not rendered at all, which
    // also bounds the memory a huge size can ask of the rasteriser.
    const int64_t margin = sdf ? 2 * int64_t(spread) : 0;
    if (rendered && (((int64_t(slot->metrics.width) + 63) >> 6) + margin > textureWidth ||
                     ((int64_t(slot->metrics.height) + 63) >> 6) + margin > textureHeight))
        return nullptr;
    if (rendered) rendered = FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0;
    // The second pass turns the bitmap just rendered into a distance field; slot->bitmap then
    // describes that image.
    if (rendered && sdf) FT_Render_Glyph(slot, FT_RENDER_MODE_SDF);

    const FT_Bitmap& bitmap = slot->bitmap;
    int32_t top = 0;
    if (rendered) {
        // Blank rows above the image, so that all glyphs hang from the same line top. Ascender
        // 1216 and bearing 900 leave 316, which rounds up to 5 pixels; an image rising above the
        // ascender starts at row 0.
        top = std::max<int32_t>(0, CeilPixels(face->size->metrics.ascender - slot->metrics.horiBearingY));
        const int64_t needed = int64_t(top) + bitmap.rows;
        // Cell sizes of -1 make the first rendered glyph come through here and lay the grid. Sizes
        // only grow. An empty image may leave a side at 0, in which case Reset lays no cells and
        // the tail stays null.
        if (int64_t(bitmap.width) > cellWidth || needed > cellHeight) {
            cellWidth = int32_t(std::min<int64_t>(std::max<int64_t>(cellWidth, bitmap.width), INT16_MAX));
            cellHeight = int32_t(std::min<int64_t>(std::max<int64_t>(cellHeight, needed), INT16_MAX));
            Reset();
        }
    }
    // No cell yet, or cells too large for the texture: the glyph stays out and draws nothing.
    if (!tail || cellWidth + 2 * paddingX > textureWidth || cellHeight + 2 * paddingY > textureHeight) return nullptr;

    // Free cells stay at the tail end until each has been taken, so no image is evicted while one
    // is left.
    GlyphCacheCell* cell = tail;
    MoveToHead(cell);
    if (cell->glyph) {
        // Quads already batched this frame may still sample the old image, so they must be drawn
        // before its pixels are overwritten. The lastUsed stamp is only read here; the caller has
        // to set it.
        if (cell->lastUsed == frame) GR_VertexBuilder_Flush();
        cell->glyph->x = cell->glyph->y = -1;
    }
    cell->glyph = glyph;
    glyph->x = int16_t(cell->x);
    glyph->y = int16_t(cell->y);
    const int32_t areaX = cell->x - paddingX, areaY = cell->y - paddingY;
    const int32_t areaWidth = cellWidth + 2 * paddingX, areaHeight = cellHeight + 2 * paddingY;
    ClearRect(areaX, areaY, areaWidth, areaHeight);

    // A glyph that failed to render keeps its earlier size and advance and holds a cleared cell.
    if (rendered) {
        glyph->width = int16_t(std::min<uint32_t>(bitmap.width, INT16_MAX));
        glyph->shift = CeilPixels(slot->advance.x);
        glyph->offset = CeilPixels(slot->metrics.horiBearingX);
        glyph->height = int16_t(std::min<int64_t>(int64_t(top) + bitmap.rows, INT16_MAX));
        // Cutting to the cell keeps the copy out of the neighbouring cells.
        const int32_t rows = std::min<int32_t>(int32_t(bitmap.rows), cellHeight - top);
        const int32_t columns = std::min<int32_t>(int32_t(bitmap.width), std::min(cellWidth, textureWidth - cell->x));
        for (int32_t r = 0; r < rows; ++r) {
            const uint8_t* source = BitmapRow(bitmap, r);
            const int64_t y = int64_t(cell->y) + top + r;
            if (y >= textureHeight) break;
            auto* pixel = reinterpret_cast<uint32_t*>(texture->pixels + (y * textureWidth + cell->x) * kBytesPerPixel);
            for (int32_t c = 0; c < columns; ++c) pixel[c] = uint32_t(Coverage(source, c, bitmap.pixel_mode)) << 24 | 0xFFFFFF;
        }
    }
    GR_D3D_Update_Texture_Region(texture, areaX, areaY, areaWidth, areaHeight);
    return cell;
}

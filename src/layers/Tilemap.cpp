/*
 * Gives a tilemap a different size by filling a fresh cell block with the overlap of old and new,
 * then swapping it in last, so an early refusal touches nothing.
 */
#include "layers/Tilemap.h"

#include "core/datafile/GameData.h"
#include "layers/LayerTypes.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

uint32_t Tilemap_GlobalMask = 0x7FFFFFFF;

bool Tilemap_CellCountFits(int64_t width, int64_t height) {
    // The limit is 536870911 cells: 23170 x 23170 passes, 23171 x 23171 does not.
    return width >= 0 && height >= 0 && width * height <= INT32_MAX / int64_t(sizeof(uint32_t));
}

bool Layer_ResizeTilemap(CLayerTilemapElement* tilemap, int32_t width, int32_t height) {
    if (!tilemap) return false;
    if (width == tilemap->width && height == tilemap->height) return true;
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!Tilemap_CellCountFits(width, height)) return false;
    const int64_t cellCount = int64_t(width) * int64_t(height);
    auto* cells = static_cast<uint32_t*>(MemoryManager_Alloc(size_t(cellCount) * sizeof(uint32_t), __FILE__, __LINE__, true));
    if (!cells) return false;
    const int32_t keptRows = std::min(height, tilemap->height);
    const int32_t keptColumns = std::min(width, tilemap->width);
    if (tilemap->cells) {
        for (int32_t row = 0; row < keptRows; ++row) {
            // Rows are copied one at a time because the strides differ: growing from 4 to 6
            // columns moves row 1 from cell 4 to cell 6.
            std::memcpy(cells + int64_t(row) * width, tilemap->cells + int64_t(row) * tilemap->width,
                        size_t(std::max(keptColumns, 0)) * sizeof(uint32_t));
        }
        // Cells inside the game data are not a block of their own, so they are never freed here.
        if (!GameData_Contains(tilemap->cells)) MemoryManager_Free(tilemap->cells);
    }
    tilemap->cells = cells;
    tilemap->width = width;
    tilemap->height = height;
    return true;
}

#pragma once

#include "runtime/objects/ObjectBase.h"

#include <cstdint>
#include <vector>

class CSprite;

// Number of regions with a tile mode: left, top, right, bottom and centre, in that order.
inline constexpr int32_t NINESLICE_TILE_REGIONS = 5;

// How a region fills its cell; the corners always stretch. Other stored values draw as once.
enum NineSliceTileMode : int32_t {
    NINESLICE_STRETCH = 0,
    NINESLICE_REPEAT = 1,
    NINESLICE_MIRROR = 2,
    NINESLICE_ONCE = 3,
    NINESLICE_HIDDEN = 4,
};

// A sprite's nine-slice settings: a collected script struct ("NineSlice") that the sprite and
// scripts share, so a script's write shows in the next draw. The border widths cut the frame into
// nine regions; tiled regions keep their drawing in a cache that any write but "enabled" marks
// stale. Main thread only.
class CNineSliceData final : public TVObjectBase {
public:
    CNineSliceData();

    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;

    // Draws the sprite's frame as nine regions fitted to a destination size whose signs mirror it
    // (an angle in degrees turns it about the origin, unless the origin is ignored). Nothing for a
    // sprite that is not a bitmap sprite, has no frames, or whose page is missing.
    void Draw(float x, float y, float width, float height, float angle, int32_t colour, float alpha, int32_t frame,
              const CSprite* sprite, bool ignoreOrigin);
    // The geometry of the tiled regions for a size, frame and sprite.
    void BuildDrawCache(float width, float height, int32_t frame, const CSprite* sprite);
    void DrawCached(float x, float y, float angle, int32_t colour, float alpha, const CSprite* sprite,
                    bool ignoreOrigin);
    // False, adding nothing, once the cache holds as many vertices as it may.
    bool AddCacheVertex(float x, float y, float u, float v);

    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = false;
    int32_t tilemode[NINESLICE_TILE_REGIONS] = {};
    bool changed = true;

    // The drawing cache of tiled regions: what it was built for, the origin offset to apply, and
    // its triangles' positions (origin not applied) and texture coordinates.
    float cacheWidth = 0, cacheHeight = 0;
    int32_t cacheSprite = -1, cacheFrame = -1;
    float cacheOriginX = 0, cacheOriginY = 0;
    int32_t cacheCount = 0;
    std::vector<float> cachePositions;  // x, y pairs
    std::vector<float> cacheUVs;        // u, v pairs
};

// What keeps a sprite's nine-slice struct alive: the sprite is no collected object, so it holds
// this small one, which sits among the collector's roots and marks the struct.
class Sprite_GCProxy final : public TVObjectBase {
public:
    explicit Sprite_GCProxy(CSprite* sprite);
    ~Sprite_GCProxy() override;

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;

    CSprite* sprite;  // null once the sprite let go
};

// The value holds a nine-slice struct.
bool NineSlice_IsStruct(const RValue* value);

#include "layers/rendering/TilemapDraw.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "layers/Background.h"
#include "layers/LayerTypes.h"
#include "layers/Tilemap.h"
#include "runtime/values/Double.h"

#include <algorithm>
#include <utility>

namespace {

// Quads reserved from the batch at a time: as many whole quads as 16384 vertices hold.
constexpr int32_t kTileBatchQuads = 16384 / 6;
constexpr int32_t kQuadVertices = 6;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr int32_t kWhite = -1;  // as a script colour: white on every corner

// How a tile set's image is drawn: as quads cut straight from one texture, or (a trimmed page entry,
// whose tiles no longer sit on a regular grid of the page) one part draw per tile.
enum class TileRoute { None, Batched, PerTile };

// Where the tiles of a set lie in texture coordinates, or the ratios of the per-tile route.
struct TileImage {
    TileRoute route = TileRoute::None;
    DeviceTexture* texture = nullptr;
    float uOffset = 0, vOffset = 0, uSpan = 0, vSpan = 0, uStride = 0, vStride = 0;
    float rx = 1, ry = 1;  // source over bounding size of the page entry
    uint32_t columns = 1;
};

TileImage WholeTextureImage(const CBackground& set) {
    TileImage image;
    const int32_t index = set.texture;
    const float W = float(set.GetWidth()), H = float(set.GetHeight());
    if (!(W > 0 && H > 0) || !GR_Texture_Request_Load(index, false, false, false, true)) return image;
    const Texture* texture = GR_Texture_Get(index, false, false, false, true);
    if (!texture) return image;
    const float uBorder = float(set.tileHSeparator) / W, vBorder = float(set.tileVSeparator) / H;
    image.route = TileRoute::Batched;
    image.texture = texture->device;
    image.uOffset = uBorder;
    image.vOffset = vBorder;
    image.uSpan = float(set.tileWidth) / W;
    image.vSpan = float(set.tileHeight) / H;
    image.uStride = 2 * uBorder + image.uSpan;
    image.vStride = 2 * vBorder + image.vSpan;
    return image;
}

TileImage PageEntryImage(const CBackground& set) {
    TileImage image;
    const TexturePageEntry e = TexturePageEntry_Read(set.pageEntry);
    if (e.originalWidth <= 0 || e.originalHeight <= 0) return image;
    image.rx = float(e.width) / float(e.originalWidth);
    image.ry = float(e.height) / float(e.originalHeight);
    const bool trimmed = e.xOffset != 0 || e.yOffset != 0 || e.cropWidth != e.originalWidth ||
                         e.cropHeight != e.originalHeight;
    if (trimmed) {
        image.route = TileRoute::PerTile;
        return image;
    }
    // While the page loads this is its record lending the fallback image: the same coordinates
    // then show the fallback, as page entries do everywhere else.
    const Texture* texture = GR_Texture_Get(e.texturePage, false, false, false, true);
    if (!texture) return image;
    const float du = texture->texelWidth, dv = texture->texelHeight;
    const float uBorder = float(set.tileHSeparator) * du * image.rx;
    const float vBorder = float(set.tileVSeparator) * dv * image.ry;
    image.route = TileRoute::Batched;
    image.texture = texture->device;
    image.uSpan = float(set.tileWidth) * du * image.rx;
    image.vSpan = float(set.tileHeight) * dv * image.ry;
    image.uOffset = float(e.x) * du + uBorder;
    image.vOffset = float(e.y) * dv + vBorder;
    image.uStride = 2 * uBorder + image.uSpan;
    image.vStride = 2 * vBorder + image.vSpan;
    return image;
}

TileImage TileSetImage(const CBackground& set) {
    if (set.tileWidth <= 0 || set.tileHeight <= 0 || set.tileColumns <= 0) return {};
    TileImage image = set.pageEntry ? PageEntryImage(set) : WholeTextureImage(set);
    image.columns = uint32_t(set.tileColumns);
    return image;
}

// The six vertices of one tile quad with its texture turned as the cell's transform bits say:
// mirror swaps left and right, flip swaps top and bottom, then rotate turns the image a quarter
// clockwise.
void WriteTileQuad(VertexTextured* v, const TileImage& image, uint32_t tile, uint32_t word, float x0, float y0,
                   float x1, float y1, float z, uint32_t colour) {
    float uLeft = float(tile % image.columns) * image.uStride + image.uOffset;
    float vTop = float(tile / image.columns) * image.vStride + image.vOffset;
    float uRight = uLeft + image.uSpan, vBottom = vTop + image.vSpan;
    const TileCell cell{word};
    if (cell.Mirrored()) std::swap(uLeft, uRight);
    if (cell.Flipped()) std::swap(vTop, vBottom);
    struct Texel {
        float u, v;
    };
    Texel tl{uLeft, vTop}, tr{uRight, vTop}, bl{uLeft, vBottom}, br{uRight, vBottom};
    if (cell.Rotated()) tl = {uLeft, vBottom}, tr = {uLeft, vTop}, br = {uRight, vTop}, bl = {uRight, vBottom};
    v[0] = {tl.u, tl.v, colour, x0, y0, z};
    v[1] = {tr.u, tr.v, colour, x1, y0, z};
    v[2] = {bl.u, bl.v, colour, x0, y1, z};
    v[3] = v[2];
    v[4] = v[1];
    v[5] = {br.u, br.v, colour, x1, y1, z};
}

// One tile through a part draw of the trimmed image, its mirror and flip as negative scales and
// its turn as -90 degrees, moved so that it still covers the cell.
void DrawTilePart(const CBackground& set, const TileImage& image, uint32_t tile, uint32_t word, float x, float y,
                  int32_t colour, float alpha) {
    const float tw = float(set.tileWidth), th = float(set.tileHeight);
    const float bx = float(set.tileHSeparator) * image.rx, by = float(set.tileVSeparator) * image.ry;
    const float left = (2 * bx + tw * image.rx) * float(tile % image.columns) + bx;
    const float top = (2 * by + th * image.ry) * float(tile / image.columns) + by;
    const TileCell cell{word};
    const float sx = cell.Mirrored() ? -1.0f : 1.0f, sy = cell.Flipped() ? -1.0f : 1.0f;
    const bool rotated = cell.Rotated();
    const float ox = rotated ? th / 2 * (1 + sy) : tw / 2 * (1 - sx);
    const float oy = rotated ? tw / 2 * (1 - sx) : th / 2 * (1 - sy);
    set.DrawGeneral(left, top, tw * image.rx, th * image.ry, x + ox, y + oy, sx / image.rx, sy / image.ry,
                    rotated ? -90.0f : 0.0f, colour, colour, colour, colour, alpha);
}

// The part draws place their vertices at the current draw depth; a tile drawn at another depth
// holds it there for the draw.
class DepthScope {
public:
    explicit DepthScope(float depth) : saved_(GR_Depth) { GR_Depth = depth; }
    ~DepthScope() { GR_Depth = saved_; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    float saved_;
};

// A trimmed image leaves no grid to cull by: every cell of the map is drawn.
void DrawCellsPerTile(const CBackground& set, const TileImage& image, const CLayerTilemapElement& map, float x,
                      float y, float depth) {
    const DepthScope scope(depth);
    const uint32_t mask = map.mask & Tilemap_GlobalMask;
    const double frame = double(Double_TruncToInt32(map.frame));
    const uint32_t* cell = map.cells;
    for (int32_t row = 0; row < map.height; ++row) {
        for (int32_t column = 0; column < map.width; ++column, ++cell) {
            const uint32_t word = *cell & mask;
            const uint32_t index = word & TILE_INDEX_MASK;
            const uint32_t tile = index ? set.FrameTile(index, frame) : 0;
            if (tile == 0) continue;
            DrawTilePart(set, image, tile, word, x + float(column) * float(set.tileWidth),
                         y + float(row) * float(set.tileHeight), kWhite, 1.0f);
        }
    }
}

// The visible cells only, one cell of margin on the right and bottom, written into quads reserved
// a block at a time; what a block did not use (empty cells) is handed back at the end.
void DrawCellsBatched(const VisibleBounds& view, const CBackground& set, const TileImage& image,
                      const CLayerTilemapElement& map, float x, float y, float depth) {
    const int32_t tw = set.tileWidth, th = set.tileHeight;
    // The cull works from the whole-pixel position; the quads keep the exact one.
    const float cullX = float(Double_TruncToInt32(x)), cullY = float(Double_TruncToInt32(y));
    const int32_t firstColumn = std::max(0, Double_TruncToInt32((view.left - cullX) / float(tw)));
    const int32_t endColumn = std::min(map.width, Double_TruncToInt32((view.right - cullX + float(tw)) / float(tw)));
    const int32_t firstRow = std::max(0, Double_TruncToInt32((view.top - cullY) / float(th)));
    const int32_t endRow = std::min(map.height, Double_TruncToInt32((view.bottom - cullY + float(th)) / float(th)));
    if (firstRow >= endRow || firstColumn >= endColumn) return;

    const uint32_t mask = map.mask & Tilemap_GlobalMask;
    const double frame = double(Double_TruncToInt32(map.frame));
    int64_t cellsLeft = int64_t(endRow - firstRow) * int64_t(endColumn - firstColumn);
    VertexTextured* out = nullptr;
    int32_t reserved = 0;  // quads reserved and not yet written
    for (int32_t row = firstRow; row < endRow; ++row) {
        const uint32_t* cells = map.cells + int64_t(row) * map.width;
        const float y0 = y + float(row) * float(th);
        for (int32_t column = firstColumn; column < endColumn; ++column) {
            const int64_t left = cellsLeft--;
            const uint32_t word = cells[column] & mask;
            const uint32_t index = word & TILE_INDEX_MASK;
            const uint32_t tile = index ? set.FrameTile(index, frame) : 0;
            if (tile == 0) continue;
            if (reserved == 0) {
                reserved = int32_t(std::min<int64_t>(left, kTileBatchQuads));
                out = reinterpret_cast<VertexTextured*>(GR_VertexBuilder_Alloc(
                    PRIMITIVE_TRIANGLE_LIST, image.texture, VERTEX_FORMAT_TEXTURED, reserved * kQuadVertices));
            }
            const float x0 = x + float(column) * float(tw);
            WriteTileQuad(out, image, tile, word, x0, y0, x0 + float(tw), y0 + float(th), depth, kOpaqueWhite);
            out += kQuadVertices;
            --reserved;
        }
    }
    if (reserved > 0) GR_VertexBuilder_Unalloc(reserved * kQuadVertices);
}

}  // namespace

void Draw_TilemapElement(const VisibleBounds& view, const CLayer* layer, const CLayerTilemapElement* element, float x,
                         float y, float depth) {
    const CBackground* set = element ? Background_Get(element->tileSet) : nullptr;
    if (!set || !element->cells || element->width <= 0 || element->height <= 0) return;
    if (layer) {
        x = element->x + layer->x;
        y = element->y + layer->y;
        depth = GR_Depth;
    }
    const TileImage image = TileSetImage(*set);
    if (image.route == TileRoute::Batched) DrawCellsBatched(view, *set, image, *element, x, y, depth);
    if (image.route == TileRoute::PerTile) DrawCellsPerTile(*set, image, *element, x, y, depth);
}

void Draw_Tile(const VisibleBounds&, const CBackground* tileSet, uint32_t word, int32_t frame, float x, float y,
               float depth) {
    if (!tileSet || tileSet->frameCount <= 0) return;
    word &= Tilemap_GlobalMask;
    const uint32_t index = word & TILE_INDEX_MASK;
    // A negative frame counts back from the end of the tile's frames.
    const int32_t frames = tileSet->frameCount;
    const double shownFrame = double((frame % frames + frames) % frames);
    const uint32_t tile = index ? tileSet->FrameTile(index, shownFrame) : 0;
    if (tile == 0) return;
    const TileImage image = TileSetImage(*tileSet);
    if (image.route == TileRoute::Batched) {
        auto* v = reinterpret_cast<VertexTextured*>(
            GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, image.texture, VERTEX_FORMAT_TEXTURED, kQuadVertices));
        WriteTileQuad(v, image, tile, word, x, y, x + float(tileSet->tileWidth), y + float(tileSet->tileHeight), depth,
                      GR_Draw_Get_Colour());
    } else if (image.route == TileRoute::PerTile) {
        const DepthScope scope(depth);
        DrawTilePart(*tileSet, image, tile, word, x, y, int32_t(GR_Draw_Get_Colour() & 0xFFFFFF), GR_Draw_Get_Alpha());
    }
}

/*
 * Draws a sprite's frame as a three by three grid fitted to a destination size: corners keep their
 * size, and edges and centre are stretched or tiled. When all five modes are stretch, Draw sends
 * the nine quads straight to the vertex batch. Otherwise BuildDrawCache works out the triangles
 * once for a size, frame and sprite, and DrawCached places, turns and colours them on every draw.
 * Both paths take the source from FindFrameSource and the grid from FitAxis and DestinationEdges.
 */
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/TransformMatrices.h"
#include "graphics/drawing/Colour.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/values/Double.h"
#include "sprites/NineSliceData.h"
#include "sprites/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

// The largest cache of tiled geometry: a huge destination over a small region stops adding copies
// here instead of claiming memory without bound.
constexpr size_t kMaxCacheVertices = size_t(1) << 20;
// Whole triangles per batch reservation (the batch holds 16,384 vertices).
constexpr int32_t kReservationVertices = 16383;

// Where a frame's image lies: the page's device texture and texel size, the trimmed image's place
// on the page (px, py), its offset in the frame (xo, yo) and its size (cw, ch).
struct FrameSource {
    DeviceTexture* device = nullptr;
    float texelWidth = 0, texelHeight = 0;
    float px = 0, py = 0, xo = 0, yo = 0, cw = 0, ch = 0;
};

// Returns false when the frame has no record or its texture no device; the source may then be
// partly filled and must not be used.
bool FindFrameSource(const CSprite& sprite, int32_t frame, FrameSource* s) {
    int32_t index = -1;
    if (sprite.HasPageEntries()) {
        const uint8_t* record = sprite.FrameEntry(frame);
        if (!record) return false;
        const TexturePageEntry e = TexturePageEntry_Read(record);
        index = e.texturePage;
        s->px = e.x, s->py = e.y, s->xo = e.xOffset, s->yo = e.yOffset, s->cw = e.cropWidth, s->ch = e.cropHeight;
    } else {
        // Without page entries the frame has a texture of its own: the place and trim offset stay
        // 0 and the image is as large as the sprite.
        index = sprite.FrameTextureIndex(frame);
        s->cw = float(sprite.width), s->ch = float(sprite.height);
    }
    const Texture* texture = GR_Texture_Get(index, false, false, false, true);
    if (!texture || !texture->device) return false;
    s->device = texture->device;
    s->texelWidth = texture->texelWidth;
    s->texelHeight = texture->texelHeight;
    return true;
}

// One axis of the fitting: the border sizes that show at the destination size, the centre's stretch
// factor and the four source edges. The sign of the size mirrors the axis.
struct Axis {
    float edges[4];  // source edges
    float factor;    // centre stretch; 0 when the borders take all the room or the centre is empty
    float sign;
    float size;      // absolute destination size
};

// A frame of 32 with borders of 8 and 8, fitted to 100, has a centre of 16 and a factor of (100 -
// 16) / 16 = 5.25. Its source edges are 0, 8, 24, 32 and DestinationEdges turns them into 0, 8,
// 92, 100.
Axis FitAxis(float destination, int32_t frameSize, int32_t first, int32_t second) {
    Axis axis{};
    axis.size = std::fabs(destination);
    axis.sign = destination < 0 ? -1.0f : 1.0f;
    float near = float(first), far = float(second);
    const float centre = float(frameSize) - float(second) - float(first);
    // Borders that fill or exceed the frame leave no centre, and the test keeps the division away
    // from zero.
    axis.factor = centre > 0 ? (axis.size - float(first) - float(second)) / centre : 0;
    if (float(first) > axis.size) {
        // Not even the first border fits: at size 6 the edges 0, 6, 22, 22 become 0, 6, 6, 6, so
        // only a part of the first border shows.
        near = axis.size, far = 0, axis.factor = 0;
    } else if (axis.size < float(first) + float(second)) {
        // The second border gets what the first leaves. At size 12 that is 4: the edges 0, 8, 24,
        // 28 become 0, 8, 8, 12.
        far = axis.size - float(first), axis.factor = 0;
    }
    axis.edges[0] = 0;
    axis.edges[1] = near;
    axis.edges[2] = near + centre;
    axis.edges[3] = axis.edges[2] + far;
    return axis;
}

// Destination edges for source edges: the borders keep their size, the centre is stretched.
void DestinationEdges(const float (&s)[4], float factor, float (&d)[4]) {
    // Everything here is measured from the unmirrored corner; callers apply the sign of the size
    // afterwards.
    d[0] = s[0];
    d[1] = s[1];
    d[2] = (s[2] - s[1]) * factor + s[1];
    d[3] = (s[3] - s[2]) + d[2];
}

// The order of a quad's corners (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right): a
// mirror along one axis swaps the winding back.
constexpr int kPlainOrder[6] = {0, 1, 2, 2, 1, 3};
constexpr int kMirroredOrder[6] = {2, 1, 0, 3, 1, 2};
// Equal signs mean no mirror or two, and two mirrors amount to a half turn, which keeps the
// winding.
const int* CornerOrder(float signX, float signY) { return signX == signY ? kPlainOrder : kMirroredOrder; }

// The mask keeps stray high bits of the script's colour out of the alpha byte.
uint32_t ColourWord(int32_t colour, float alpha) { return Alpha_ToByte(alpha) << 24 | (uint32_t(colour) & 0xFFFFFF); }

// Rotation about z for an angle in degrees, applied to row vectors; a NaN angle counts as turned.
struct Turn {
    // Left unset when there is no turn; Apply returns before it would read it.
    float m[16];
    bool turned;
    explicit Turn(float angle) : turned(angle != 0) {
        if (turned) GR_Matrix_Build_Rotation_Z(m, angle);
    }
    void Apply(float* x, float* y) const {
        if (!turned) return;
        // Both results are computed before either is stored, because the new y still needs the old
        // x. The rotation is about (0, 0), so callers take the origin off first and add the
        // position last.
        const float tx = *x * m[0] + *y * m[4], ty = *x * m[1] + *y * m[5];
        *x = tx, *y = ty;
    }
};

// The region's tile modes by grid cell: the corners always stretch.
int32_t CellMode(const CNineSliceData& data, int i, int j) {
    // Rows come first: i = 1, j = 0 is the left edge and gives tilemode[0], while i = 0, j = 1 is
    // the top edge and gives tilemode[1].
    const int32_t modes[3][3] = {{NINESLICE_STRETCH, data.tilemode[1], NINESLICE_STRETCH},
                                 {data.tilemode[0], data.tilemode[4], data.tilemode[2]},
                                 {NINESLICE_STRETCH, data.tilemode[3], NINESLICE_STRETCH}};
    return modes[i][j];
}

}  // namespace

void CNineSliceData::Draw(float x, float y, float width, float height, float angle, int32_t colour, float alpha,
                          int32_t frame, const CSprite* sprite, bool ignoreOrigin) {
    if (!sprite || sprite->type != SPRITE_TYPE_BITMAP || sprite->frameCount <= 0) return;
    // A NaN size would never equal the cached one and force a rebuild on every draw, and an
    // infinite size has no finite number of tiles.
    if (!std::isfinite(width) || !std::isfinite(height)) return;
    // Wrapping comes before the cache test, so the comparison and the cache use the same frame
    // number.
    frame = Sprite_WrapFrame(frame, sprite->frameCount);
    if (std::any_of(tilemode, tilemode + NINESLICE_TILE_REGIONS, [](int32_t mode) { return mode != NINESLICE_STRETCH; })) {
        // Position, angle, colour and alpha are missing from this test because DrawCached applies
        // them afresh. The sizes keep their signs, so a mirrored draw does not reuse the plain
        // geometry.
        const bool current = !changed && cacheWidth == width && cacheHeight == height && cacheFrame == frame &&
                             cacheSprite == sprite->index;
        if (!current) BuildDrawCache(width, height, frame, sprite);
        DrawCached(x, y, angle, colour, alpha, sprite, ignoreOrigin);
        return;
    }
    FrameSource s;
    if (!FindFrameSource(*sprite, frame, &s)) return;
    Axis ax = FitAxis(width, sprite->width, left, right), ay = FitAxis(height, sprite->height, top, bottom);
    // Edges outside the trimmed image are drawn from its border.
    for (float& edge : ax.edges) {
        // With an image trimmed by 4 on the left, the outer edge moves from 0 to 4 in the source,
        // and DestinationEdges then starts the border at 4 as well, so the empty margin stays
        // empty.
        if (s.xo > 0) edge = std::max(edge, s.xo);
        if (float(sprite->width) > s.xo + s.cw) edge = std::min(edge, s.xo + s.cw);
    }
    for (float& edge : ay.edges) {
        if (s.yo > 0) edge = std::max(edge, s.yo);
        if (float(sprite->height) > s.yo + s.ch) edge = std::min(edge, s.yo + s.ch);
    }
    float dx[4], dy[4], u[4], v[4];
    DestinationEdges(ax.edges, ax.factor, dx);
    DestinationEdges(ay.edges, ay.factor, dy);
    for (int k = 0; k < 4; ++k) {
        // From frame to page coordinates: edge 8 with a trim offset of 4 and an image at 100 on
        // the page is texel column 104, which the texel width turns into a texture coordinate.
        u[k] = (ax.edges[k] - s.xo + s.px) * s.texelWidth;
        v[k] = (ay.edges[k] - s.yo + s.py) * s.texelHeight;
    }
    // The origin grows with the whole sprite, not with its cell: an origin of 16 in a width of 32
    // lies at 50 when the sprite is drawn 100 wide.
    const float ox = ignoreOrigin ? 0 : ax.size / float(sprite->width) * float(sprite->originX) * ax.sign;
    const float oy = ignoreOrigin ? 0 : ay.size / float(sprite->height) * float(sprite->originY) * ay.sign;
    const Turn turn(angle);
    float gx[4][4], gy[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The order matters: mirror, take off the origin, turn, then move to the position.
            // Neighbouring quads share these sixteen points, so no gaps open between them.
            float px = ax.sign * dx[j] - ox, py = ay.sign * dy[i] - oy;
            turn.Apply(&px, &py);
            gx[i][j] = px + x, gy[i][j] = py + y;
        }
    }
    // Nine quads of two triangles make 54 vertices. Cells without area are written too, so the
    // reservation is always filled.
    auto* out = reinterpret_cast<VertexTextured*>(
        GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, s.device, VERTEX_FORMAT_TEXTURED, 54));
    if (!out) return;
    const uint32_t word = ColourWord(colour, alpha);
    const int* order = CornerOrder(ax.sign, ay.sign);
    const float z = GR_Depth;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int n = 0; n < 6; ++n) {
                // Corner numbers split into row and column: corner 2, bottom-left, is one row down
                // in the same column.
                const int row = i + order[n] / 2, column = j + order[n] % 2;
                *out++ = {u[column], v[row], word, gx[row][column], gy[row][column], z};
            }
        }
    }
}

// Positions, texture coordinates and the count grow together here, which lets DrawCached index
// both arrays by vertex number.
bool CNineSliceData::AddCacheVertex(float x, float y, float u, float v) {
    if (size_t(cacheCount) >= kMaxCacheVertices) return false;
    cachePositions.push_back(x);
    cachePositions.push_back(y);
    cacheUVs.push_back(u);
    cacheUVs.push_back(v);
    ++cacheCount;
    return true;
}

namespace {

// A quad of the cache from its corner positions (already mirrored) and texture coordinates.
struct CacheQuad {
    // The 0 and 1 ends of position and texture coordinate belong together; after mirroring, x0 may
    // be greater than x1.
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

bool AddQuad(CNineSliceData& data, const CacheQuad& q, const int* order) {
    const float xs[2] = {q.x0, q.x1}, ys[2] = {q.y0, q.y1}, us[2] = {q.u0, q.u1}, vs[2] = {q.v0, q.v1};
    // Room for the whole quad is checked first, so the cache never ends inside a triangle and the
    // results of AddCacheVertex below need no test. The limit of 1,048,576 thus admits 174,762
    // quads, or 1,048,572 vertices.
    if (size_t(data.cacheCount) + 6 > kMaxCacheVertices) return false;
    for (int n = 0; n < 6; ++n) {
        const int row = order[n] / 2, column = order[n] % 2;
        data.AddCacheVertex(xs[column], ys[row], us[column], vs[row]);
    }
    return true;
}

}  // namespace

void CNineSliceData::BuildDrawCache(float width, float height, int32_t frame, const CSprite* sprite) {
    // Records what the geometry is for, which Draw compares on its next call, then empties the
    // arrays, since AddQuad only appends.
    cacheFrame = frame;
    cacheWidth = width;
    cacheHeight = height;
    cacheSprite = sprite->index;
    cacheCount = 0;
    cachePositions.clear();
    cacheUVs.clear();
    changed = false;
    FrameSource s;
    if (!FindFrameSource(*sprite, frame, &s)) return;
    const Axis ax = FitAxis(width, sprite->width, left, right), ay = FitAxis(height, sprite->height, top, bottom);
    float dx[4], dy[4];
    DestinationEdges(ax.edges, ax.factor, dx);
    DestinationEdges(ay.edges, ay.factor, dy);
    // Kept apart from the positions, so the same cache serves draws with and without the origin.
    cacheOriginX = ax.size / float(sprite->width) * float(sprite->originX) * ax.sign;
    cacheOriginY = ay.size / float(sprite->height) * float(sprite->originY) * ay.sign;
    const int* order = CornerOrder(ax.sign, ay.sign);
    const float sx = ax.sign, sy = ay.sign;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int32_t mode = CellMode(*this, i, j);
            // The cell runs from s0 to s1 and t0 to t1 in the source, and from l to o and m to t
            // in the destination, still unmirrored.
            float s0 = ax.edges[j], s1 = ax.edges[j + 1], t0 = ay.edges[i], t1 = ay.edges[i + 1];
            float l = dx[j], o = dx[j + 1], m = dy[i], t = dy[i + 1];
            // Skips hidden cells, cells without area and cells that lie wholly in the trimmed
            // margin. The divisions below rely on s1 being greater than s0 and t1 greater than t0.
            if (mode == NINESLICE_HIDDEN || s0 >= s1 || t0 >= t1 || s1 < s.xo || t1 < s.yo ||
                std::max(s0, s.xo) - s.xo > s.cw || std::max(t0, s.yo) - s.yo > s.ch)
                continue;
            if (mode == NINESLICE_STRETCH) {
                // Cut to the trimmed image, the destination in proportion.
                if (s0 < s.xo) {
                    // A source cell of 8..24 drawn at 8..92, with the image starting at 12, loses
                    // a quarter: l moves by 84 * 4 / 16 = 21 to 29.
                    l += (o - l) * (s.xo - s0) / (s1 - s0);
                    s0 = s.xo;
                    if (o <= l) continue;
                }
                if (t0 < s.yo) {
                    m += (t - m) * (s.yo - t0) / (t1 - t0);
                    t0 = s.yo;
                    if (t <= m) continue;
                }
                if (s1 > s.xo + s.cw) {
                    // Works from the already cut l and s0, so it has to come after the left cut.
                    // If the image in that example ends at 20, o becomes 29 + 63 * 8 / 12 = 71.
                    o = l + (o - l) * (s.xo + s.cw - s0) / (s1 - s0);
                    s1 = s.xo + s.cw;
                    if (o <= l) continue;
                }
                if (t1 > s.yo + s.ch) {
                    t = m + (t - m) * (s.yo + s.ch - t0) / (t1 - t0);
                    t1 = s.yo + s.ch;
                    if (t <= m) continue;
                }
                const CacheQuad quad{sx * l, sy * m, sx * o, sy * t,
                                     (s0 - s.xo + s.px) * s.texelWidth, (t0 - s.yo + s.py) * s.texelHeight,
                                     (s1 - s.xo + s.px) * s.texelWidth, (t1 - s.yo + s.py) * s.texelHeight};
                // A full cache ends the whole build; the quads already added are still drawn.
                if (!AddQuad(*this, quad, order)) return;
                continue;
            }
            // Copies at natural size: the visible part of the source cell, and how many fit.
            const float sw = s1 - s0, sh = t1 - t0;
            // The part of the cell that has pixels, measured from the cell's own edge. For a cell
            // of 8..24 and an image of 12..20 it runs from 4 to 12, and every copy keeps the empty
            // space around it.
            const float e = std::max(0.0f, s.xo - s0), g = std::min(sw, s.xo + s.cw - s0);
            const float f = std::max(0.0f, s.yo - t0), h = std::min(sh, s.yo + s.ch - t0);
            if (e >= g || f >= h) continue;
            const float ua = (s0 + e - s.xo + s.px) * s.texelWidth, ub = (s0 + g - s.xo + s.px) * s.texelWidth;
            const float va = (t0 + f - s.yo + s.py) * s.texelHeight, vb = (t0 + h - s.yo + s.py) * s.texelHeight;
            const bool tiled = mode == NINESLICE_REPEAT || mode == NINESLICE_MIRROR;
            // Rounded up so the last copy may be a partial one: a room of 84 for copies of 16
            // gives 5.25 and so 6. Modes other than repeat and mirror get a single copy.
            const int64_t columns = tiled ? Double_TruncToInt64(std::ceil(double(o - l) / sw)) : 1;
            const int64_t rows = tiled ? Double_TruncToInt64(std::ceil(double(t - m) / sh)) : 1;
            for (int64_t r = 0; r < rows; ++r) {
                const bool flipV = mode == NINESLICE_MIRROR && (r & 1);
                // In a flipped copy the visible part changes sides too: 4..16 of a height of 16
                // becomes 0..12. These two locals hide the border members of the same names.
                const float top = flipV ? sh - h : f, bottom = flipV ? sh - f : h;
                const float y0 = m + float(r) * sh + top;
                if (y0 >= t) continue;
                for (int64_t c = 0; c < columns; ++c) {
                    const bool flipH = mode == NINESLICE_MIRROR && (c & 1);
                    const float leftEnd = flipH ? sw - g : e, rightEnd = flipH ? sw - e : g;
                    // A flipped copy swaps the texture ends and keeps its positions in ascending
                    // order, which the cuts below depend on.
                    CacheQuad q{l + float(c) * sw + leftEnd, y0, l + float(c) * sw + rightEnd, m + float(r) * sh + bottom,
                                flipH ? ub : ua, flipV ? vb : va, flipH ? ua : ub, flipV ? va : vb};
                    if (q.x0 >= o) continue;
                    // The sixth copy of 16 in a cell of 8..92 starts at 88 and would end at 104,
                    // so a quarter of it remains. The texture coordinate is cut by the same share,
                    // in a flipped copy as well because the difference carries its sign.
                    if (q.x1 > o) {
                        q.u1 = q.u0 + (q.u1 - q.u0) * (o - q.x0) / (q.x1 - q.x0);
                        q.x1 = o;
                    }
                    if (q.y1 > t) {
                        q.v1 = q.v0 + (q.v1 - q.v0) * (t - q.y0) / (q.y1 - q.y0);
                        q.y1 = t;
                    }
                    // Mirroring comes last: the tests against o and t hold only for unmirrored
                    // positions.
                    q.x0 *= sx, q.x1 *= sx, q.y0 *= sy, q.y1 *= sy;
                    if (!AddQuad(*this, q, order)) return;
                }
            }
        }
    }
}

void CNineSliceData::DrawCached(float x, float y, float angle, int32_t colour, float alpha, const CSprite* sprite,
                                bool ignoreOrigin) {
    FrameSource s;
    // The cache holds no texture, so the device is looked up anew for each draw, using the frame
    // the geometry was built for.
    if (cacheCount <= 0 || !FindFrameSource(*sprite, cacheFrame, &s)) return;
    const Turn turn(angle);
    const float ox = ignoreOrigin ? 0 : cacheOriginX, oy = ignoreOrigin ? 0 : cacheOriginY;
    const uint32_t word = ColourWord(colour, alpha);
    const float z = GR_Depth;
    // A cache of 20,004 vertices goes out as 16,383 and 3,621. Both are multiples of three, so a
    // quad may be split between batches but a triangle never is.
    for (int32_t start = 0; start < cacheCount; start += kReservationVertices) {
        const int32_t count = std::min(kReservationVertices, cacheCount - start);
        auto* out = reinterpret_cast<VertexTextured*>(
            GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, s.device, VERTEX_FORMAT_TEXTURED, count));
        // A refused reservation ends the draw; batches filled before it stay.
        if (!out) return;
        for (int32_t n = start; n < start + count; ++n) {
            float px = cachePositions[size_t(n) * 2] - ox, py = cachePositions[size_t(n) * 2 + 1] - oy;
            turn.Apply(&px, &py);
            *out++ = {cacheUVs[size_t(n) * 2], cacheUVs[size_t(n) * 2 + 1], word, px + x, py + y, z};
        }
    }
}

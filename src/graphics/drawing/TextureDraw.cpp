/*
 * Turns textures and texture page entries into coloured, textured vertices in the shared vertex
 * batch, at the depth held in GR_Depth. Draws by index go through WholeTexture, which requests the
 * load first, while draws by page entry go through EntryTexture, which copies the entry and works
 * out its sizes. Most draws then fill a Quad with PlaceCorners, a texture rectangle and
 * SetColours, and hand it to AppendQuad; the tiled draws reserve their vertices themselves. A
 * false result means that no texture was available or that a tiled draw refused its sizes, whereas
 * a draw with nothing visible still returns true.
 */
#include "graphics/drawing/TextureDraw.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/drawing/Colour.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/values/Double.h"

#include <algorithm>
#include <cmath>

namespace {

// Below these angles (radians) a quad is placed unrotated, so that plain draws cost no sine.
constexpr float kRotationThreshold = 0.001f;
constexpr float kGeneralRotationThreshold = 0.0001f;

// Scales below this tile nothing.
constexpr float kTileScaleMin = 0.0001f;
// The tiled page-entry draw reserves its vertices at most this many at a time.
constexpr int64_t kTiledPieceVertices = 16384;

// The values index the arrays of Quad and run round the quad from the top left, so PlaceCorners,
// the corner colours and the order tables all depend on this sequence.
enum Corner { TL, TR, BR, BL };

// A quad before it is written: corner positions, the texture rectangle and a colour per corner.
struct Quad {
    float x[4], y[4];
    float uLeft, vTop, uRight, vBottom;
    uint32_t colour[4];
};

// The two triangles of a quad, by corner.
constexpr Corner kListOrder[6] = {TL, TR, BR, BR, BL, TL};
// The choice of diagonal shows when the corner colours differ, because each triangle blends only
// its own three corners.
constexpr Corner kPartOrder[6] = {TL, TR, BL, TR, BR, BL};  // sharing the TR-BL diagonal
constexpr Corner kTiledOrder[6] = {BL, TL, TR, TR, BR, BL};

// The caller must have reserved room for six VertexTextured at out. Each corner picks its u from
// the left or right edge and its v from the top or bottom edge, so the two corners on the shared
// diagonal are written twice.
void WriteQuad(uint8_t* out, const Quad& q, const Corner (&order)[6]) {
    auto* v = reinterpret_cast<VertexTextured*>(out);
    const float z = GR_Depth;
    for (int i = 0; i < 6; ++i) {
        const Corner c = order[i];
        const float u = (c == TL || c == BL) ? q.uLeft : q.uRight;
        const float t = (c == TL || c == TR) ? q.vTop : q.vBottom;
        v[i] = {u, t, q.colour[c], q.x[c], q.y[c], z};
    }
}

// The result is true in every case, so that a draw can end by returning it; failures are reported
// before this point.
bool AppendQuad(DeviceTexture* texture, const Quad& q, const Corner (&order)[6] = kListOrder) {
    WriteQuad(GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, texture, VERTEX_FORMAT_TEXTURED, 6), q, order);
    return true;
}

// Corners at offsets (left, top)-(right, bottom) from the anchor, turned by the angle unless it
// is below the threshold.
void PlaceCorners(Quad& q, float ax, float ay, float left, float top, float right, float bottom, float angle,
                  float threshold) {
    // Offsets are listed in Corner order: TL, TR, BR, BL.
    const float px[4] = {left, right, right, left};
    const float py[4] = {top, top, bottom, bottom};
    if (std::fabs(angle) < threshold) {
        for (int i = 0; i < 4; ++i) q.x[i] = ax + px[i], q.y[i] = ay + py[i];
        return;
    }
    // With y growing downwards a positive angle turns anticlockwise. For a quarter turn s is 1 and
    // c is 0, so a corner at offset (10, 0) lands at (ax, ay - 10), straight above the anchor.
    const float s = std::sin(angle), c = std::cos(angle);
    for (int i = 0; i < 4; ++i) {
        q.x[i] = ax + c * px[i] + s * py[i];
        q.y[i] = ay - s * px[i] + c * py[i];
    }
}

// The pointer must lead to four words in Corner order, as the result of GR_Make_Vertex_Colours is
// used here.
void SetColours(Quad& q, const uint32_t* corners) { std::copy_n(corners, 4, q.colour); }
void SetColours(Quad& q, uint32_t word) { std::fill_n(q.colour, 4, word); }

// The colour word of the whole-texture routines: alpha truncated to a byte.
uint32_t ColourWord(int32_t colour, float alpha) { return Colour_WithAlpha(colour, int32_t(Alpha_ToByte(alpha))); }

// A whole texture that can be drawn now.
Texture* WholeTexture(int32_t index) {
    // The load request comes first, and a refusal ends the draw before the texture is fetched.
    if (!GR_Texture_Request_Load(index, false, false, false, true)) return nullptr;
    return GR_Texture_Get(index, false, false, false, true);
}

// The page entry's texture and its sizes, with a zero crop read as 1.
struct EntryDraw {
    // A copy of the caller's entry, so the draw works from d.e once EntryTexture has succeeded.
    TexturePageEntry e;
    Texture* texture;
    // Factors from texels to texture coordinates: with W at 1/256, texel 64 lies at u = 0.25.
    float W, H;  // texel sizes
    // The drawn size before scaling, which may differ from the stored e.width and e.height.
    // GR_PageEntry_Draw_Part divides by these, so they must not be zero.
    float cropWidth, cropHeight;

    // The entry's stored rectangle in texture coordinates.
    void WholeRectangle(Quad& q) const {
        q.uLeft = float(e.x) * W;
        q.vTop = float(e.y) * H;
        q.uRight = float(e.x + e.width) * W;
        q.vBottom = float(e.y + e.height) * H;
    }
};

// Returns false for a null entry or when the texture page has no texture; d is then only partly
// filled and must not be used.
bool EntryTexture(const TexturePageEntry* entry, EntryDraw& d) {
    if (!entry) return false;
    d.e = *entry;
    d.texture = GR_Texture_Get(entry->texturePage, false, false, false, true);
    if (!d.texture) return false;
    d.W = d.texture->texelWidth;
    d.H = d.texture->texelHeight;
    d.cropWidth = float(entry->cropWidth ? entry->cropWidth : 1);
    d.cropHeight = float(entry->cropHeight ? entry->cropHeight : 1);
    return true;
}

// Where a part of the untrimmed image starts in the stored rectangle: a part that begins in the
// trimmed border starts at the stored edge, with the anchor moved along the rotated axes.
struct PartTrim {
    // left and top count from the corner of the stored rectangle, not of the untrimmed image.
    // width and height can end up zero or negative when the part lies wholly inside the trimmed
    // border.
    float left, top, width, height;
};
// x and y are changed in place, so this must run before the corners are placed. s and c must be
// the sine and cosine of the angle used for that placement, or the shifted anchor leaves the
// rotated axes.
PartTrim TrimPart(const TexturePageEntry& e, float left, float top, float width, float height, float& x, float& y,
                  float xScale, float yScale, float s, float c) {
    PartTrim t{0, 0, width, height};
    // With xOffset 10, left 4 and width 20, d is 6: the part shrinks to 14, starts at stored
    // column 0, and its anchor moves 6 * xScale along the rotated x axis.
    if (float(e.xOffset) > left) {
        const float d = float(e.xOffset) - left;
        t.width -= d;
        x += d * xScale * c;
        y -= d * xScale * s;
    } else {
        // With xOffset 10 and left 15 the part starts 5 columns into the stored rectangle and the
        // anchor stays put.
        t.left = left - float(e.xOffset);
    }
    if (float(e.yOffset) > top) {
        const float d = float(e.yOffset) - top;
        t.height -= d;
        // A move down the image's own y axis has an x component once rotated, matching the s * py
        // and c * py terms in PlaceCorners.
        x += d * yScale * s;
        y += d * yScale * c;
    } else {
        t.top = top - float(e.yOffset);
    }
    return t;
}

// Rounds and wraps a tiled start so that it lies one tile before the region, then moves it on to
// the first tile that reaches into the region.
double FirstTile(float position, double tile, float regionStart) {
    // For position 5, tile 32 and region start 100, the remainder 5 becomes a start of -27. Then
    // ceil(127 / 32) - 1 gives 3 steps and the result is 69, a tile covering 69 to 101. The tile
    // size must be above zero; a position that is not finite comes out as NaN for the caller to
    // test.
    double start = std::round(double(position));
    const double r = std::fmod(start, tile);
    start = r > 0 ? r - tile : r;
    const double steps = std::ceil((double(regionStart) - start) / tile) - 1;
    if (steps > 0) start += steps * tile;
    return start;
}

}  // namespace

// Takes corners and colours in the order top left, top right, bottom right, bottom left. The
// colour words are written as given, and the texture coordinates are already scaled.
bool GR_Texture_Draw_Quad(DeviceTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4, float uLeft, float vTop, float uRight, float vBottom, uint32_t c1, uint32_t c2,
                          uint32_t c3, uint32_t c4) {
    const Quad q{{x1, x2, x3, x4}, {y1, y2, y3, y4}, uLeft, vTop, uRight, vBottom, {c1, c2, c3, c4}};
    return AppendQuad(texture, q);
}

bool GR_Texture_Draw(int32_t index, float x, float y) {
    Texture* t = WholeTexture(index);
    if (!t) return false;
    Quad q;
    PlaceCorners(q, x, y, 0, 0, float(t->width), float(t->height), 0, kRotationThreshold);
    q.uLeft = q.vTop = 0;
    // The image's own size in texture coordinates, which is below 1 when the image does not fill
    // its texture.
    q.uRight = float(t->width) * t->texelWidth;
    q.vBottom = float(t->height) * t->texelHeight;
    SetColours(q, GR_Make_Vertex_Colours(0xffffff, GR_Draw_Get_Alpha()));
    return AppendQuad(t->device, q);
}

bool GR_PageEntry_Draw(const TexturePageEntry* entry, float x, float y) {
    EntryDraw d;
    if (!EntryTexture(entry, d)) return false;
    Quad q;
    // The offsets put the trimmed image back where it sat in the untrimmed one, so that (x, y)
    // stands for the untrimmed top left corner.
    const float left = x + float(d.e.xOffset), top = y + float(d.e.yOffset);
    PlaceCorners(q, left, top, 0, 0, d.cropWidth, d.cropHeight, 0, kRotationThreshold);
    d.WholeRectangle(q);
    SetColours(q, GR_Make_Vertex_Colours(0xffffff, GR_Draw_Get_Alpha()));
    return AppendQuad(d.texture->device, q);
}

bool GR_Texture_Draw_Ext(int32_t index, float originX, float originY, float x, float y, float xScale, float yScale,
                         float angle, int32_t colour, float alpha) {
    Texture* t = WholeTexture(index);
    if (!t) return false;
    // An empty texture is treated as 8 by 8, with a texel size of 1/8 so that the coordinates
    // still run from 0 to 1. The sizes are written to the texture object itself, not to a local
    // copy.
    if (t->width == 0 || t->height == 0) {
        t->width = t->height = t->textureWidth = t->textureHeight = 8;
        t->texelWidth = t->texelHeight = 0.125f;
    }
    Quad q;
    // Places the origin on (x, y), which is also the pivot of the rotation. For originX 16, xScale
    // 2 and width 32 the quad runs from -32 to 32. A negative scale swaps the edges but not the
    // texture coordinates, which mirrors the image.
    const float left = -xScale * originX, top = -yScale * originY;
    PlaceCorners(q, x, y, left, top, left + float(t->width) * xScale, top + float(t->height) * yScale, angle,
                 kRotationThreshold);
    q.uLeft = q.vTop = 0;
    q.uRight = float(t->width) * t->texelWidth;
    q.vBottom = float(t->height) * t->texelHeight;
    SetColours(q, ColourWord(colour, alpha));
    return AppendQuad(t->device, q);
}

bool GR_PageEntry_Draw_Ext(const TexturePageEntry* entry, float originX, float originY, float x, float y,
                           float xScale, float yScale, float angle, int32_t colour, float alpha) {
    EntryDraw d;
    if (!EntryTexture(entry, d)) return false;
    Quad q;
    // The origin is measured in the untrimmed image, hence the subtraction before scaling: offset
    // 4, origin 16 and scale 2 put the left edge at -24.
    const float left = (float(d.e.xOffset) - originX) * xScale, top = (float(d.e.yOffset) - originY) * yScale;
    PlaceCorners(q, x, y, left, top, left + d.cropWidth * xScale, top + d.cropHeight * yScale, angle,
                 kRotationThreshold);
    d.WholeRectangle(q);
    SetColours(q, GR_Make_Vertex_Colours(colour, alpha));
    return AppendQuad(d.texture->device, q);
}

namespace {

// The whole-texture part draws, which differ only in threshold and corner colours.
bool TexturePart(int32_t index, float left, float top, float width, float height, float x, float y, float xScale,
                 float yScale, float angle, const uint32_t (&colours)[4], float threshold) {
    Texture* t = WholeTexture(index);
    if (!t) return false;
    Quad q;
    // The part's own top left corner is the anchor and the pivot. The part is not clipped to the
    // texture, so the caller chooses a rectangle that lies within it.
    PlaceCorners(q, x, y, 0, 0, width * xScale, height * yScale, angle, threshold);
    q.uLeft = left * t->texelWidth;
    q.vTop = top * t->texelHeight;
    q.uRight = (left + width) * t->texelWidth;
    q.vBottom = (top + height) * t->texelHeight;
    SetColours(q, colours);
    return AppendQuad(t->device, q);
}

}  // namespace

bool GR_Texture_Draw_Part(int32_t index, float left, float top, float width, float height, float x, float y,
                          float xScale, float yScale, float angle, int32_t colour, float alpha) {
    const uint32_t word = ColourWord(colour, alpha);
    return TexturePart(index, left, top, width, height, x, y, xScale, yScale, angle, {word, word, word, word},
                       kRotationThreshold);
}

// Each corner has its own colour but all share one alpha. The finer threshold means that an angle
// of 0.0005 is rotated here, though GR_Texture_Draw_Part would draw it straight.
bool GR_Texture_Draw_General(int32_t index, float left, float top, float width, float height, float x, float y,
                             float xScale, float yScale, float angle, int32_t colour1, int32_t colour2,
                             int32_t colour3, int32_t colour4, float alpha) {
    const int32_t a = int32_t(Alpha_ToByte(alpha));
    return TexturePart(index, left, top, width, height, x, y, xScale, yScale, angle,
                       {Colour_WithAlpha(colour1, a), Colour_WithAlpha(colour2, a), Colour_WithAlpha(colour3, a),
                        Colour_WithAlpha(colour4, a)},
                       kGeneralRotationThreshold);
}

bool GR_PageEntry_Draw_Part(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                            float y, float xScale, float yScale, float angle, int32_t colour, float alpha) {
    EntryDraw d;
    if (!EntryTexture(entry, d)) return false;
    Quad q;
    SetColours(q, GR_Make_Vertex_Colours(colour, alpha));
    // Needed even for angles below the threshold, because TrimPart moves the anchor with them.
    const float s = std::sin(angle), c = std::cos(angle);
    PartTrim t = TrimPart(d.e, left, top, width, height, x, y, xScale, yScale, s, c);
    // Cuts the part at the far edge of the drawn size: with cropWidth 50 and t.left 40, a width of
    // 20 becomes 10. A part starting beyond the edge gets a negative width.
    if (t.left + t.width > d.cropWidth) t.width = d.cropWidth - t.left;
    if (t.top + t.height > d.cropHeight) t.height = d.cropHeight - t.top;
    // Written as a negated test so that NaN sizes stop here too. A part with nothing visible
    // counts as success.
    if (!(t.width > 0) || !(t.height > 0)) return true;
    PlaceCorners(q, x, y, 0, 0, t.width * xScale, t.height * yScale, angle, kRotationThreshold);
    // The part is measured in drawn pixels; the stored rectangle may be scaled from them.
    const float rw = float(d.e.width) / d.cropWidth, rh = float(d.e.height) / d.cropHeight;
    // If 64 drawn pixels are stored in 32 texels, rw is 0.5 and a part starting at pixel 16 reads
    // from texel 8 of the entry.
    q.uLeft = (float(d.e.x) + t.left * rw) * d.W;
    q.uRight = (float(d.e.x) + t.left * rw + t.width * rw) * d.W;
    q.vTop = (float(d.e.y) + t.top * rh) * d.H;
    q.vBottom = (float(d.e.y) + t.top * rh + t.height * rh) * d.H;
    return AppendQuad(d.texture->device, q, kPartOrder);
}

bool GR_PageEntry_Draw_General(const TexturePageEntry* entry, float left, float top, float width, float height,
                               float x, float y, float xScale, float yScale, float angle, int32_t colour1,
                               int32_t colour2, int32_t colour3, int32_t colour4, float alpha) {
    EntryDraw d;
    if (!EntryTexture(entry, d)) return false;
    const int32_t a = int32_t(Alpha_ToByteRounded(alpha));
    uint32_t w[4] = {Colour_WithAlpha(colour1, a), Colour_WithAlpha(colour2, a), Colour_WithAlpha(colour3, a),
                     Colour_WithAlpha(colour4, a)};
    if (g_DrawState.CornerTagMode) {
        static constexpr uint32_t kTags[4] = {0, 1, 0x10000, 0x10001};
        // Bits 0 and 16 of the colour are overwritten with the corner's number, so each vertex
        // carries its corner at the cost of at most one step in two colour bytes. For BL,
        // 0xff123456 becomes 0xff133457.
        for (int i = 0; i < 4; ++i) w[i] = (w[i] & ~0x10001u) | kTags[i];
    }
    const float s = std::sin(angle), c = std::cos(angle);
    const PartTrim t = TrimPart(d.e, left, top, width, height, x, y, xScale, yScale, s, c);
    const float partWidth = std::min(d.cropWidth, t.width), partHeight = std::min(d.cropHeight, t.height);
    Quad q;
    PlaceCorners(q, x, y, 0, 0, partWidth * xScale, partHeight * yScale, angle, kGeneralRotationThreshold);
    return GR_Texture_Draw_Quad(d.texture->device, q.x[TL], q.y[TL], q.x[TR], q.y[TR], q.x[BR], q.y[BR], q.x[BL],
                                q.y[BL], (float(d.e.x) + t.left) * d.W, (float(d.e.y) + t.top) * d.H,
                                (float(d.e.x) + t.left + partWidth) * d.W, (float(d.e.y) + t.top + partHeight) * d.H,
                                w[0], w[1], w[2], w[3]);
}

bool GR_PageEntry_Draw_Pos(const TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                           float x4, float y4, int32_t colour, float alpha) {
    EntryDraw d;
    if (!EntryTexture(entry, d)) return false;
    // The caller's points are final: the entry's trim offsets are not applied, and the stored
    // rectangle is stretched over the four corners.
    Quad q{{x1, x2, x3, x4}, {y1, y2, y3, y4}, 0, 0, 0, 0, {}};
    d.WholeRectangle(q);
    SetColours(q, GR_Make_Vertex_Colours(colour, alpha));
    return AppendQuad(d.texture->device, q);
}

bool GR_Texture_Draw_Tiled(int32_t index, float originX, float originY, float x, float y, float xScale,
                           float yScale, bool tileHorizontally, bool tileVertically, float regionLeft,
                           float regionTop, float regionWidth, float regionHeight, int32_t colour, float alpha) {
    Texture* t = WholeTexture(index);
    if (!t) return false;
    // Tiles advance by whole pixels while each quad keeps its exact size. A width of 10 at scale
    // 1.25 steps by 12 and draws 12.5, so neighbours overlap by half a pixel. A zero or negative
    // step is refused, since the loops below could not advance.
    const int32_t tw = Double_TruncToInt32(double(float(t->width) * xScale));
    const int32_t th = Double_TruncToInt32(double(float(t->height) * yScale));
    if (tw <= 0 || th <= 0) return false;
    const uint32_t word = Colour_WithAlpha(colour, int32_t(Alpha_ToByteRounded(alpha)));
    const float left = -xScale * originX, right = left + float(t->width) * xScale;
    const float top = -yScale * originY, bottom = top + float(t->height) * yScale;
    const float uRight = float(t->width) * t->texelWidth, vBottom = float(t->height) * t->texelHeight;
    const double xEnd = double(regionLeft) + double(regionWidth), yEnd = double(regionTop) + double(regionHeight);
    double sx = tileHorizontally ? FirstTile(x, tw, regionLeft) : std::round(double(x));
    // A position or region that is not finite has no tiles to count.
    if (!std::isfinite(sx) || !std::isfinite(xEnd) || !std::isfinite(yEnd)) return true;
    // An axis that is not tiled makes one pass at most, and none when its start is at or past the
    // end of the region.
    while (xEnd > sx) {
        double sy = tileVertically ? FirstTile(y, th, regionTop) : std::round(double(y));
        if (!std::isfinite(sy)) return true;
        while (yEnd > sy) {
            // Each tile reserves its own fan of four vertices, written round the quad from the top
            // left.
            auto* v = reinterpret_cast<VertexTextured*>(
                GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_FAN, t->device, VERTEX_FORMAT_TEXTURED, 4));
            const float fx = float(sx), fy = float(sy), z = GR_Depth;
            v[0] = {0, 0, word, fx + left, fy + top, z};
            v[1] = {uRight, 0, word, fx + right, fy + top, z};
            v[2] = {uRight, vBottom, word, fx + right, fy + bottom, z};
            v[3] = {0, vBottom, word, fx + left, fy + bottom, z};
            if (!tileVertically) break;
            sy += th;
        }
        if (!tileHorizontally) break;
        sx += tw;
    }
    return true;
}

bool GR_PageEntry_Draw_Tiled(const TexturePageEntry* entry, float originX, float originY, float x, float y,
                             float xScale, float yScale, bool tileHorizontally, bool tileVertically,
                             const TiledDrawArea& area, int32_t colour, float alpha) {
    // Negative scales pass because only the magnitude counts; the negated comparison also turns
    // away NaN.
    if (!(std::fabs(xScale) >= kTileScaleMin) || !(std::fabs(yScale) >= kTileScaleMin)) return false;
    EntryDraw d;
    if (!EntryTexture(entry, d)) return false;
    // With no tiling to do, or for a perspective area, a single unrotated draw takes the place of
    // the grid, and its result is not passed on.
    if ((!tileHorizontally && !tileVertically) || area.perspective) {
        GR_PageEntry_Draw_Ext(entry, originX, originY, x, y, xScale, yScale, 0, colour, alpha);
        return true;
    }
    // The step is the untrimmed size, so the trimmed borders remain as gaps between tiles. It
    // stays positive for mirrored scales, as the divisions and fmod below need.
    const float TW = float(d.e.originalWidth) * std::fabs(xScale), TH = float(d.e.originalHeight) * std::fabs(yScale);
    if (!(TW > 0) || !(TH > 0)) return false;
    float spanX = TW, spanY = TH;
    if (tileHorizontally) {
        // For an area from 0 to 100 and TW 32 this gives 131 / 32 + 2 = 6.09 tiles, later cut to
        // 6. The two spare tiles are needed because x may start almost two tiles before the area:
        // x = 40 becomes 8 - 32 = -24, and a negative remainder starts further left still.
        spanX = ((area.right - area.left + TW - 1.0f) / TW + 2.0f) * TW;
        x = std::fmod(x - area.left, TW) + area.left - TW;
    }
    if (tileVertically) {
        spanY = ((area.bottom - area.top + TH - 1.0f) / TH + 2.0f) * TH;
        y = std::fmod(y - area.top, TH) + area.top - TH;
    }
    const uint32_t* corners = GR_Make_Vertex_Colours(colour, alpha);
    Quad q;
    // Placed by the tiled order: c0 at BL, c1 at TL, c2 at TR, c3 at BR.
    q.colour[BL] = corners[0], q.colour[TL] = corners[1], q.colour[TR] = corners[2], q.colour[BR] = corners[3];
    d.WholeRectangle(q);
    // An axis that is not tiled has a span of one tile and so counts 1. An area turned inside out
    // can give a negative count, which becomes 0 and draws nothing.
    const int64_t nx = std::max<int64_t>(Double_TruncToInt64(double(spanX / TW)), 0);
    const int64_t ny = std::max<int64_t>(Double_TruncToInt64(double(spanY / TH)), 0);
    // Counts whose vertices cannot be numbered are not drawn.
    if (nx > 0 && ny > INT64_MAX / 6 / nx) return true;
    // remaining counts the vertices of the whole grid still to be written, and room those left in
    // the current reservation.
    int64_t remaining = nx * ny * 6, room = 0;
    uint8_t* out = nullptr;
    for (int64_t r = 0; r < ny; ++r) {
        // Multiplying by the row number instead of adding TH each time keeps rounding errors from
        // building up across the grid.
        const float tileTop = y + float(d.e.yOffset) * std::fabs(yScale) + float(r) * TH;
        for (int64_t k = 0; k < nx; ++k) {
            if (room == 0) {
                room = std::min(remaining, kTiledPieceVertices);
                // A reservation must hold whole quads, or one would run past its end: 16384 is cut
                // to 16380, which is 2730 tiles.
                if (room > 6) room -= room % 6;
                out = GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, d.texture->device, VERTEX_FORMAT_TEXTURED,
                                             int32_t(room));
            }
            const float tileLeft = x + float(d.e.xOffset) * std::fabs(xScale) + float(k) * TW;
            // Angle 0 with a threshold of 1 takes the unrotated path for every tile.
            PlaceCorners(q, tileLeft, tileTop, 0, 0, d.cropWidth * xScale, d.cropHeight * yScale, 0, 1);
            WriteQuad(out, q, kTiledOrder);
            // out is a byte pointer, so the step over six vertices is given in bytes.
            out += 6 * sizeof(VertexTextured);
            room -= 6;
            remaining -= 6;
        }
    }
    return true;
}

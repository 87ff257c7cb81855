/*
 * Turns a tessellated vector shape into triangle-list vertices, walking its subshapes and their
 * primitive lists in stored order. For each list the points are transformed into shared scratch
 * tables, a Paint is worked out for the fill or the lines, and the fringe and then the interior
 * triangles are written through it into reserved vertex memory. Fills come before lines, so a
 * list's lines land on top of its fill. Because the tables are static and overwritten by the next
 * list, drawing is not reentrant and must stay on one thread. Triangle counts are passed back up
 * to the caller.
 */
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/TransformMatrices.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/Console.h"
#include "sprites/Sprite.h"
#include "sprites/VectorDraw.h"

#include <algorithm>
#include <cstring>

namespace {

// Rounded down so that a reservation holds whole edges: 2730 edges take 16380 vertices, and 5461
// triangles below take 16383, both within 16384. A part with 3000 edges is written as 2730 and
// then 270.
constexpr int32_t kEdgesPerReservation = 16384 / 6;
constexpr int32_t kTrianglesPerReservation = 16384 / 3;
constexpr int32_t kSamplerAddressU = 2, kSamplerAddressV = 3;
constexpr uint32_t kAddressWrap = 1, kAddressClamp = 3;

// Scratch tables shared by every draw, overwritten by each primitive list.
VectorPoint s_fillPoints[kVectorMaxPoints];
VectorPoint s_linePoints[kVectorMaxPoints];
// The pushed tables are filled when a list has a fringe to draw; otherwise they still hold an
// earlier list's points and must not be read.
VectorPoint s_fillPushed[kVectorMaxPoints];
VectorPoint s_linePushed[kVectorMaxPoints];

uint8_t ClampByte(int64_t value) { return uint8_t(std::clamp<int64_t>(value, 0, 255)); }

// Channel 0 goes into the lowest byte, matching the order in which PaintSolid takes a colour word
// apart.
uint32_t Word(const uint8_t channels[4]) {
    return uint32_t(channels[3]) << 24 | uint32_t(channels[2]) << 16 | uint32_t(channels[1]) << 8 | channels[0];
}

// A colour through the object's colour transform, with the inner or the fringe addend.
uint32_t Transformed(const int64_t in[4], const int32_t multiply[4], const int32_t add[4]) {
    uint8_t out[4];
    // A multiplier of 256 leaves the channel as it is. With input 200, multiplier 128 and addend
    // 10, 25600 >> 8 gives 100 and the result is 110. The clamp comes after the addend, so a sum
    // below 0 or above 255 saturates instead of wrapping into a neighbouring channel.
    for (int i = 0; i < 4; ++i) out[i] = ClampByte(((multiply[i] * in[i]) >> 8) + add[i]);
    return Word(out);
}

// How the vertices of one fill are coloured and textured.
struct Paint {
    DeviceTexture* texture = nullptr;  // null: 16-byte vertices
    bool mapped = false;               // texture coordinates from the shape point through uv
    float uv[16] = {};
    float u = 0, v = 0;  // the constant coordinates of an unmapped textured fill
    // Points on the shape get inner and pushed-out points get fringe, so the colour is
    // interpolated between the two across the fringe.
    uint32_t inner = 0, fringe = 0;
};

// The points of one part of a list, transformed and pushed out.
struct PartPoints {
    // All four pointers are borrowed, from the primitive list and the scratch tables, so they hold
    // good just until the next list is transformed.
    const VectorPoint* shape;      // untransformed
    const VectorPoint* offsets;    // fringe offsets, indexed like the points
    const VectorPoint* placed;     // transformed
    const VectorPoint* pushed;     // transformed and pushed out
    float fringeScale;
};

// Writes one vertex and returns the position after it. The layout follows paint.texture, the same
// test Reserve uses to choose the format; the two must agree or the stride of the reserved memory
// would be wrong. The shape position matters for mapped paints alone, where uv is applied to it as
// a row vector with the translation in elements 12 and 13.
uint8_t* PutVertex(uint8_t* out, const Paint& paint, VectorPoint at, VectorPoint shape, uint32_t colour) {
    if (!paint.texture) {
        const VertexColour vertex{at.x, at.y, GR_Depth, colour};
        std::memcpy(out, &vertex, sizeof vertex);
        return out + sizeof vertex;
    }
    float u = paint.u, v = paint.v;
    if (paint.mapped) {
        u = shape.x * paint.uv[0] + shape.y * paint.uv[4] + paint.uv[12];
        v = shape.x * paint.uv[1] + shape.y * paint.uv[5] + paint.uv[13];
    }
    const VertexTextured vertex{u, v, colour, at.x, at.y, GR_Depth};
    std::memcpy(out, &vertex, sizeof vertex);
    return out + sizeof vertex;
}

uint8_t* Reserve(const Paint& paint, int32_t vertices) {
    return GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, paint.texture,
                                  paint.texture ? VERTEX_FORMAT_TEXTURED : VERTEX_FORMAT_COLOUR, vertices);
}

// Each fringe edge (a, b): triangles (A, B, A') and (A', B, B'), the primed points pushed out in
// the fringe colour.
int32_t DrawFringe(const Paint& paint, const PartPoints& p, const std::vector<uint16_t>& edges) {
    const int32_t total = int32_t(edges.size() / 2);
    for (int32_t first = 0; first < total; first += kEdgesPerReservation) {
        const int32_t count = std::min(kEdgesPerReservation, total - first);
        uint8_t* out = Reserve(paint, count * 6);
        // When no memory is given, the edges of the earlier reservations are already written, so
        // they are counted at two triangles each.
        if (!out) return first * 2;
        for (int32_t e = first; e < first + count; ++e) {
            const uint16_t a = edges[size_t(e) * 2], b = edges[size_t(e) * 2 + 1];
            // The outer point is also worked out in shape units, so a gradient or bitmap continues
            // across the fringe instead of repeating the edge's texture coordinate.
            const VectorPoint outerA{p.shape[a].x + p.fringeScale * p.offsets[a].x,
                                     p.shape[a].y + p.fringeScale * p.offsets[a].y};
            const VectorPoint outerB{p.shape[b].x + p.fringeScale * p.offsets[b].x,
                                     p.shape[b].y + p.fringeScale * p.offsets[b].y};
            out = PutVertex(out, paint, p.placed[a], p.shape[a], paint.inner);
            out = PutVertex(out, paint, p.placed[b], p.shape[b], paint.inner);
            out = PutVertex(out, paint, p.pushed[a], outerA, paint.fringe);
            out = PutVertex(out, paint, p.pushed[a], outerA, paint.fringe);
            out = PutVertex(out, paint, p.placed[b], p.shape[b], paint.inner);
            out = PutVertex(out, paint, p.pushed[b], outerB, paint.fringe);
        }
    }
    return total * 2;
}

int32_t DrawTriangles(const Paint& paint, const PartPoints& p, const std::vector<uint16_t>& triangles) {
    const int32_t total = int32_t(triangles.size() / 3);
    for (int32_t first = 0; first < total; first += kTrianglesPerReservation) {
        const int32_t count = std::min(kTrianglesPerReservation, total - first);
        uint8_t* out = Reserve(paint, count * 3);
        // As in DrawFringe, the triangles already written are reported; here first is itself that
        // number.
        if (!out) return first;
        for (size_t i = size_t(first) * 3; i < size_t(first + count) * 3; ++i)
            out = PutVertex(out, paint, p.placed[triangles[i]], p.shape[triangles[i]], paint.inner);
    }
    return total;
}

void TransformPoints(const std::vector<VectorPoint>& points, size_t count, const float* m, VectorPoint* out) {
    for (size_t i = 0; i < count; ++i) {
        const VectorPoint p = points[i];
        // Row-vector convention in two dimensions: with m[0] = 0.05, m[4] = 0 and m[12] = 30, an x
        // of 200 lands at 40.
        out[i] = {p.x * m[0] + p.y * m[4] + m[12], p.x * m[1] + p.y * m[5] + m[13]};
    }
}

void PushOut(const std::vector<VectorPoint>& offsets, size_t count, const float* m, float k, const VectorPoint* placed,
             VectorPoint* out) {
    for (size_t i = 0; i < count; ++i) {
        const VectorPoint o = offsets[i];
        // Offsets go through the linear part of the matrix alone, since the placed point already
        // contains the translation. The result equals transforming shape + k * offset, the outer
        // point DrawFringe uses for texture coordinates, so both describe the same place.
        out[i] = {placed[i].x + o.x * k * m[0] + o.y * k * m[4], placed[i].y + o.x * k * m[1] + o.y * k * m[5]};
    }
}

// A solid colour word through the draw colour and the object's transform.
void PaintSolid(uint32_t word, const VectorShapeDraw& draw, Paint& paint) {
    int64_t inner[4], fringe[4];
    for (int i = 0; i < 4; ++i) {
        const int64_t channel = (word >> (8 * i)) & 0xFF;
        // The draw colour acts as a multiplier in 1/256 before the object's transform: a channel
        // of 255 with a draw colour of 128 becomes 127.
        inner[i] = (channel * draw.colour[i]) >> 8;
        fringe[i] = (channel * draw.fringeColour[i]) >> 8;
    }
    paint.inner = Transformed(inner, draw.object->multiply, draw.object->add);
    paint.fringe = Transformed(fringe, draw.object->multiply, draw.object->fringeAdd);
    paint.texture = draw.solidTexture;
    // The paint stays unmapped, so when there is a solid texture every vertex samples this one
    // position; without one the coordinates go unused.
    paint.u = draw.solidU, paint.v = draw.solidV;
}

// Gradient and bitmap fills take the draw colour itself through the object's transform.
void PaintTextured(const VectorShapeDraw& draw, DeviceTexture* texture, const float* uv, Paint& paint) {
    int64_t inner[4], fringe[4];
    for (int i = 0; i < 4; ++i) inner[i] = draw.colour[i], fringe[i] = draw.fringeColour[i];
    paint.inner = Transformed(inner, draw.object->multiply, draw.object->add);
    paint.fringe = Transformed(fringe, draw.object->multiply, draw.object->fringeAdd);
    paint.texture = texture;
    // From here PutVertex derives coordinates for each point, so uv must be set along with the
    // flag.
    paint.mapped = true;
    std::copy(uv, uv + 16, paint.uv);
}

void SetAddressing(uint32_t mode) {
    g_RenderStates.SetSamplerState(0, kSamplerAddressU, mode);
    g_RenderStates.SetSamplerState(0, kSamplerAddressV, mode);
}

void Scale(float* m, float sx, float sy) {
    GR_Matrix_Identity(m);
    m[0] = sx, m[5] = sy;
}

// NoFill leaves out the fill but still lets the list's lines be drawn. SkipSubshape drops those
// lines as well as the subshape's remaining lists.
enum class FillResult { Draw, NoFill, SkipSubshape };

// The page of a page entry, with the entry; false when either is missing or empty.
bool EntryPage(const CSprite& sprite, int32_t index, TexturePageEntry& entry, Texture*& page) {
    if (index < 0 || size_t(index) >= sprite.pageEntries.size() || !sprite.pageEntries[size_t(index)]) return false;
    entry = TexturePageEntry_Read(sprite.pageEntries[size_t(index)]);
    page = GR_Texture_Get(entry.texturePage, false, false, false, true);
    // The sizes must be positive because PaintBitmap divides by them.
    return page && page->device && entry.width > 0 && entry.height > 0 && entry.originalWidth > 0 &&
           entry.originalHeight > 0;
}

FillResult PaintBitmap(const CSprite& sprite, const VectorFillStyle& style, const VectorShapeDraw& draw, Paint& paint) {
    if (style.bitmapShape < 0 || size_t(style.bitmapShape) >= sprite.vectorShapes.size()) return FillResult::NoFill;
    const VectorShapeEntry& bitmap = sprite.vectorShapes[size_t(style.bitmapShape)];
    float place[16], uv[16];
    DeviceTexture* texture = nullptr;
    if (bitmap.pageEntry >= 0) {
        TexturePageEntry e{};
        Texture* page = nullptr;
        if (!EntryPage(sprite, bitmap.pageEntry, e, page)) return FillResult::SkipSubshape;
        const float ew = e.width, eh = e.height, ow = e.originalWidth, oh = e.originalHeight;
        float scale[16], translate[16];
        GR_Matrix_Identity(translate);
        // Moves by the entry's position expressed in original pixels, so that the scale that
        // follows turns it back into page texels. For an entry at x 100, 32 wide and originally
        // 64, bitmap pixel 10 becomes 10 + 200 = 210, and halving gives texel 105, which is 100
        // plus half of 10. Swapping the two steps would leave the offset unscaled.
        translate[12] = float(e.x) * ow / ew, translate[13] = float(e.y) * oh / eh;
        Scale(scale, (ew / ow) * page->texelWidth, (eh / oh) * page->texelHeight);
        GR_Matrix_Multiply(place, translate, scale);
        texture = page->device;
    } else {
        if (!bitmap.device || bitmap.width <= 0 || bitmap.height <= 0) return FillResult::NoFill;
        // An inline bitmap fills its whole texture, so dividing by its size is enough to reach
        // 0..1.
        Scale(place, 1.0f / float(bitmap.width), 1.0f / float(bitmap.height));
        texture = bitmap.device;
    }
    // Chains shape units to bitmap pixels to texture coordinates, so each vertex needs a single
    // transform.
    GR_Matrix_Multiply(uv, style.matrix, place);
    // Bit 1 is masked out and has no say here: modes 0 and 2 repeat, modes 1 and 3 clamp.
    SetAddressing((style.bitmapMode & ~2) != 0 ? kAddressClamp : kAddressWrap);
    PaintTextured(draw, texture, uv, paint);
    return FillResult::Draw;
}

FillResult PaintFill(const CSprite& sprite, const VectorFillStyle& style, const VectorShapeDraw& draw, Paint& paint) {
    switch (style.kind) {
    case VECTOR_FILL_SOLID: PaintSolid(style.colour, draw, paint); return FillResult::Draw;
    case VECTOR_FILL_GRADIENT: {
        if (!style.device) return FillResult::NoFill;
        float uv[16];
        GR_Matrix_Multiply(uv, style.matrix, draw.gradientBase);
        // Clamping makes points beyond the gradient's ends take its edge colour instead of
        // starting it again.
        SetAddressing(kAddressClamp);
        PaintTextured(draw, style.device, uv, paint);
        return FillResult::Draw;
    }
    case VECTOR_FILL_BITMAP: return PaintBitmap(sprite, style, draw, paint);
    default: return FillResult::NoFill;
    }
}

struct ListOutcome {
    int32_t triangles = 0;
    bool skipSubshape = false;
};

ListOutcome DrawList(const CSprite& sprite, const VectorSubshape& subshape, const VectorPrimitiveList& list,
                     const VectorShapeDraw& draw) {
    ListOutcome outcome;
    const float* m = draw.transform;
    const float k = draw.fringeScale;
    if (list.fillStyleIndex >= 0 && !list.fillTriangles.empty()) {
        if (list.fillPoints.size() > size_t(kVectorMaxPoints)) {
            g_DebugConsole->Output("SWF subshape has too many verts!!");
            // Returning here gives up the whole list, its lines included; the subshape's other
            // lists are still drawn.
            return outcome;
        }
        // Must run before PushOut, which starts from the placed points.
        TransformPoints(list.fillPoints, list.fillPoints.size(), m, s_fillPoints);
        const bool fringe = draw.antiAlias && !list.fillAaPoints.empty();
        if (fringe) {
            if (list.fillAaPoints.size() > size_t(kVectorMaxPoints)) {
                g_DebugConsole->Output("SWF subshape has too many aa verts!!");
                return outcome;
            }
            // The shorter of the two lengths is used because each pushed point needs both an
            // offset and a placed point.
            PushOut(list.fillAaPoints, std::min(list.fillAaPoints.size(), list.fillPoints.size()), m, k, s_fillPoints,
                    s_fillPushed);
        }
        Paint paint;
        const FillResult result = PaintFill(sprite, subshape.fills[size_t(list.fillStyleIndex)], draw, paint);
        if (result == FillResult::SkipSubshape) {
            // Nothing of this list has been written yet, so the count returned with the flag is 0.
            outcome.skipSubshape = true;
            return outcome;
        }
        if (result == FillResult::Draw) {
            const PartPoints points{list.fillPoints.data(), list.fillAaPoints.data(), s_fillPoints, s_fillPushed, k};
            if (fringe) outcome.triangles += DrawFringe(paint, points, list.fillAaEdges);
            outcome.triangles += DrawTriangles(paint, points, list.fillTriangles);
        }
    }
    if (list.lineStyleIndex >= 0 && !list.lineTriangles.empty()) {
        // Indices are 16 bits: a longer list cannot name the points past the table.
        const size_t count = std::min(list.linePoints.size(), size_t(kVectorMaxPoints));
        TransformPoints(list.linePoints, count, m, s_linePoints);
        const bool fringe = draw.antiAlias && !list.lineAaPoints.empty();
        if (fringe)
            PushOut(list.lineAaPoints, std::min(list.lineAaPoints.size(), count), m, k, s_linePoints, s_linePushed);
        Paint paint;
        // Lines have no fill style of their own: they are painted as a solid colour, by the same
        // path as a solid fill.
        PaintSolid(subshape.lineColours[size_t(list.lineStyleIndex)], draw, paint);
        const PartPoints points{list.linePoints.data(), list.lineAaPoints.data(), s_linePoints, s_linePushed, k};
        if (fringe) outcome.triangles += DrawFringe(paint, points, list.lineAaEdges);
        outcome.triangles += DrawTriangles(paint, points, list.lineTriangles);
    }
    return outcome;
}

}  // namespace

// Returns the number of triangles written, 0 for a bitmap or an empty entry.
int32_t VectorShape_Draw(const CSprite& sprite, const VectorShapeEntry& shape, const VectorShapeDraw& draw) {
    if (shape.kind != VECTOR_SHAPE_SHAPE) return 0;
    int32_t triangles = 0;
    for (const VectorSubshape& subshape : shape.subshapes) {
        for (const VectorPrimitiveList& list : subshape.lists) {
            const ListOutcome outcome = DrawList(sprite, subshape, list, draw);
            triangles += outcome.triangles;
            // Leaves the inner loop alone, so drawing goes on with the next subshape.
            if (outcome.skipSubshape) break;
        }
    }
    return triangles;
}

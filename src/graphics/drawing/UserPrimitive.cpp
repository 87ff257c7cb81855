/*
 * Collects vertices in one static record and copies them to the vertex batch as a single
 * primitive. Begin sets the kind, empties the store and settles which texture applies, the vertex
 * calls append, and end looks the texture up and takes room in the batch. Because the record is
 * shared, a second begin discards the vertices of the first, and coordinates are mapped by the
 * page entry the last begin found.
 */
#include "graphics/drawing/UserPrimitive.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/drawing/Colour.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <algorithm>

namespace {

// Handles up to this value are texture indices; larger ones may be page-entry addresses.
constexpr int64_t kTextureIndexLimit = 16384;

struct UserPrimitive {
    int32_t kind = 0;
    int32_t texture = -1;
    bool hasEntry = false;
    TexturePageEntry entry{};
    float textureWidth = 1, textureHeight = 1;
    int32_t count = 0;
    VertexTextured PrimitiveVertexStore[kPrimitiveVertexMax];
};
UserPrimitive s_primitive;

void Append(float x, float y, uint32_t colour, float u, float v, bool mapped) {
    UserPrimitive& p = s_primitive;
    // The count stops at the limit, so end still draws the vertices stored before it was reached.
    if (p.count >= kPrimitiveVertexMax) return;
    VertexTextured& vertex = p.PrimitiveVertexStore[p.count++];
    // Depth is taken per vertex at this moment, so changing GR_Depth between two calls gives their
    // vertices different z values.
    vertex = {u, v, colour, x, y, GR_Depth};
    if (mapped) GR_Primitive_Map_UV(vertex, u, v);
}

// How many primitives of a kind n vertices make; 0 for a kind that is not one.
int32_t PrimitiveCount(int32_t kind, int32_t n) {
    // Strips and fans with too few vertices come out as 0 or less (a fan of 1 gives -1), so
    // callers must test for less than 1. Seven vertices of a triangle list make 7 / 3 = 2.
    switch (kind) {
        case PRIMITIVE_POINT_LIST: return n;
        case PRIMITIVE_LINE_LIST: return n / 2;
        case PRIMITIVE_LINE_STRIP: return n - 1;
        case PRIMITIVE_TRIANGLE_LIST: return n / 3;
        case PRIMITIVE_TRIANGLE_STRIP:
        case PRIMITIVE_TRIANGLE_FAN: return n - 2;
        default: return 0;
    }
}

}  // namespace

void GR_Draw_Primitive_Begin(int32_t kind, int64_t texture) {
    UserPrimitive& p = s_primitive;
    p.kind = kind;
    p.texture = int32_t(uint32_t(uint64_t(texture) & 0xffffffff));
    p.count = 0;
    p.hasEntry = false;
    // A texture index that loads, or -1 for none, is final here: hasEntry stays false and
    // coordinates pass through unchanged.
    if (GR_Texture_Request_Load(p.texture, false, false, false, true) || p.texture == -1) return;
    const uint8_t* record = texture > kTextureIndexLimit ? TexturePageEntry_FromHandle(texture) : nullptr;
    if (!record) {
        // An index that names no loaded texture is drawn with whatever the table gives for it;
        // a large value that is not a page entry is never read.
        Error_Report("Illegal texture supplied.");
        if (texture > kTextureIndexLimit) p.texture = -1;
        return;
    }
    // The entry is copied, so mapping later vertices does not go back to the record.
    p.entry = TexturePageEntry_Read(record);
    p.hasEntry = true;
    p.texture = p.entry.texturePage;
    if (const Texture* t = GR_Texture_Get(p.texture, false, false, false, true)) {
        p.textureWidth = float(t->textureWidth);
        p.textureHeight = float(t->textureHeight);
    }
}

void GR_Draw_Vertex(float x, float y) { Append(x, y, GR_Draw_Get_Colour(), 0, 0, false); }

void GR_Draw_Vertex_Colour(float x, float y, int32_t colour, float alpha) {
    Append(x, y, Colour_WithAlpha(colour, int32_t(Alpha_ToByte(alpha))), 0, 0, false);
}

void GR_Draw_Vertex_Texture(float x, float y, float u, float v) { Append(x, y, GR_Draw_Get_Colour(), u, v, true); }

void GR_Draw_Vertex_Texture_Colour(float x, float y, float u, float v, int32_t colour, float alpha) {
    Append(x, y, Colour_WithAlpha(colour, int32_t(Alpha_ToByte(alpha))), u, v, true);
}

void GR_Primitive_Map_UV(VertexTextured& vertex, float u, float v) {
    const UserPrimitive& p = s_primitive;
    if (!p.hasEntry) {
        vertex.u = u, vertex.v = v;
        return;
    }
    // With a crop 32 wide at x 64 on a page 256 wide, u = 0.5 becomes (32 * 0.5 + 64) / 256 =
    // 0.3125.
    vertex.u = (float(p.entry.cropWidth) * u + float(p.entry.x)) / p.textureWidth;
    vertex.v = (float(p.entry.cropHeight) * v + float(p.entry.y)) / p.textureHeight;
}

void GR_Draw_Primitive_End() {
    const UserPrimitive& p = s_primitive;
    if (PrimitiveCount(p.kind, p.count) < 1) return;
    const Texture* texture = p.texture == -1 ? nullptr : GR_Texture_Get(p.texture, false, false, false, true);
    uint8_t* out = GR_VertexBuilder_Alloc(p.kind, texture ? texture->device : nullptr, VERTEX_FORMAT_TEXTURED, p.count);
    std::copy_n(p.PrimitiveVertexStore, p.count, reinterpret_cast<VertexTextured*>(out));
}

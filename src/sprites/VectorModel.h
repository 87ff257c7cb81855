#pragma once

#include <cstdint>
#include <vector>

struct DeviceTexture;

// The shapes and frames of a vector sprite as the loader builds them and drawing reads them. The
// shapes were tessellated before they reached the game: every list already holds its triangles
// and its anti-alias fringe. Textures named here (gradients, inline bitmaps) belong to the model.

// Shape coordinates are in twentieths of a pixel.
inline constexpr float VectorUnit = 0.05f;

enum VectorShapeKind : int32_t {
    VECTOR_SHAPE_NONE = 0,
    VECTOR_SHAPE_SHAPE = 1,
    VECTOR_SHAPE_BITMAP = 2,
};

enum VectorFillKind : int32_t {
    VECTOR_FILL_NONE = 0,  // a kind the runner does not know: never drawn
    VECTOR_FILL_SOLID = 1,
    VECTOR_FILL_GRADIENT = 2,
    VECTOR_FILL_BITMAP = 3,
};

enum VectorGradientType : int32_t {
    VECTOR_GRADIENT_LINEAR = 0,
    VECTOR_GRADIENT_RADIAL = 1,
};

struct VectorPoint {
    float x, y;
};

struct VectorGradientStop {
    int32_t ratio;  // 0..255
    uint32_t colour;
};

// One fill style; the fields of the other kinds stay at their defaults.
struct VectorFillStyle {
    int32_t kind = VECTOR_FILL_NONE;
    uint32_t colour = 0;  // solid
    // Gradient: shape units to gradient space; bitmap: shape units to bitmap pixels.
    float matrix[16] = {};
    int32_t gradientType = VECTOR_GRADIENT_LINEAR;
    int32_t gradientExtra = -1;  // kept from format 8 on
    std::vector<VectorGradientStop> stops;
    int32_t texture = -1;              // the baked gradient, -1 when none
    DeviceTexture* device = nullptr;   // its device texture, taken when it was made
    int32_t bitmapMode = 0;            // bit 0: clipped, else repeated
    int32_t bitmapId = 0;
    int32_t bitmapShape = -1;          // shape-table index of the bitmap, -1 when none
};

// Tessellated geometry of one part of a subshape. Edges and triangles index the points of their
// own list; the fringe offsets are indexed like the points they push out.
struct VectorPrimitiveList {
    int32_t primitiveTag = 0;
    int32_t fillStyleIndex = -1;  // below 0: no fill
    int32_t lineStyleIndex = -1;  // below 0: no lines
    std::vector<VectorPoint> fillPoints;
    std::vector<int16_t> pointPairs;       // pairs, kept as read
    std::vector<uint16_t> fillTriangles;   // triples
    std::vector<VectorPoint> linePoints;
    std::vector<uint16_t> lineTriangles;   // triples
    std::vector<uint16_t> fillAaEdges;     // pairs
    std::vector<VectorPoint> fillAaPoints;
    std::vector<uint16_t> lineAaEdges;     // pairs
    std::vector<VectorPoint> lineAaPoints;
};

struct VectorSubshape {
    std::vector<VectorPrimitiveList> lists;
    std::vector<VectorFillStyle> fills;
    std::vector<uint32_t> lineColours;
};

// A shape-table entry: a shape (kind 1), a bitmap that bitmap fills draw from (kind 2), or an
// empty entry of a kind the runner does not know.
struct VectorShapeEntry {
    int32_t kind = VECTOR_SHAPE_NONE;
    int32_t id = 0;
    float bounds[4] = {};  // shape: as stored
    std::vector<VectorSubshape> subshapes;
    int32_t texture = -1;             // bitmap: an inline bitmap's texture, -1 when none
    DeviceTexture* device = nullptr;  // its device texture
    int32_t pageEntry = -1;           // bitmap: index into the sprite's page entries (format 8 on)
    int32_t width = 0, height = 0;    // bitmap: an inline bitmap's decoded size
};

// One placed shape of a frame, drawn in order.
struct VectorFrameObject {
    int32_t visible = 0;
    int32_t shape = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;  // above 0: a mask for the objects that follow up to this depth
    // Red, green, blue, alpha: a multiplier in 1/256, an addend, and the addend of fringe colours.
    int32_t multiply[4] = {};
    int32_t add[4] = {};
    int32_t fringeAdd[4] = {};
    float bounds[4] = {};    // left, right, top, bottom in pixels
    float matrix[16] = {};   // shape units to sprite units
};

struct VectorFrame {
    std::vector<VectorFrameObject> objects;
    float bounds[4] = {};  // left, right, top, bottom in pixels
};

struct VectorTimeline {
    std::vector<VectorFrame> frames;
    int32_t kept = 0;
    float bounds[4] = {};  // left, right, top, bottom in pixels
};

// The gradient's colour at a position clamped to 0..255; 0 for no style or no stops.
uint32_t VectorGradient_ColourAt(const VectorFillStyle* style, int32_t position);

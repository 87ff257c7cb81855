#pragma once

#include "datafile/VectorPayload.h"

#include <cstdint>
#include <vector>

// Vector payloads for the loading and drawing tests, written by the data-file writer. Shape units
// are twentieths of a pixel, so a square of side 400 covers 20 x 20 pixels.
namespace vectorfixture {

using namespace datafile;

// An axis-aligned square of two triangles from (x, y), with a fringe on its four sides pushed out
// by the offsets (one shape unit outward per axis at each corner).
inline VectorListDef Square(float x, float y, float side, int32_t fill) {
    VectorListDef list;
    list.fillStyle = fill;
    list.fillPoints = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    list.fillTriangles = {0, 1, 2, 0, 2, 3};
    list.fillAaEdges = {0, 1, 1, 2, 2, 3, 3, 0};
    list.fillAaPoints = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    return list;
}

// A shape of one subshape with one fill and one square list.
inline VectorShapeDef SquareShape(int32_t id, const VectorFillDef& fill, float x, float y, float side) {
    VectorShapeDef shape;
    shape.id = id;
    VectorSubshapeDef sub;
    sub.fills = {fill};
    sub.lists = {Square(x, y, side, 0)};
    shape.subshapes = {sub};
    return shape;
}

inline VectorFillDef Solid(uint32_t colour) {
    VectorFillDef fill;
    fill.colour = colour;
    return fill;
}

// A gradient over the square of side 400 at (x, y): it spans gradient space -16384..16384.
inline VectorFillDef Gradient(int32_t type, uint32_t from, uint32_t to, float x = 0, float y = 0) {
    VectorFillDef fill;
    fill.kind = 2;
    fill.gradientType = type;
    fill.stops = {{0, from}, {255, to}};
    fill.matrix = {81.92f, 0, -16384 - 81.92f * x, 0, 81.92f, -16384 - 81.92f * y};
    return fill;
}

inline VectorObjectDef Object(int32_t shape, int32_t depth, int32_t clipDepth = 0) {
    VectorObjectDef object;
    object.shape = shape;
    object.depth = depth;
    object.clipDepth = clipDepth;
    return object;
}

// One frame of 40 x 40 pixels holding the objects.
inline VectorPayloadDef OneFrame(int32_t format, std::vector<VectorShapeDef> shapes,
                                 std::vector<VectorObjectDef> objects) {
    VectorPayloadDef payload;
    payload.format = format;
    payload.shapes = std::move(shapes);
    payload.bounds[0] = 0, payload.bounds[1] = 800, payload.bounds[2] = 0, payload.bounds[3] = 800;
    VectorFrameDef frame;
    frame.bounds[1] = 800, frame.bounds[3] = 800;
    frame.objects = std::move(objects);
    payload.frames = {frame};
    return payload;
}

// Format 8 in a 40 x 40 frame: a clip (depth 2, clip depth 5) over the top-left quarter; under it
// a red square over the whole frame (depth 3) and a linear gradient square across the middle
// (depth 4); then a radial gradient over the bottom-right quarter (depth 6) and a bitmap fill from
// page entry 0 over the top-right quarter (depth 7).
inline VectorPayloadDef ClippedScene() {
    VectorShapeDef bitmap;
    bitmap.kind = 2;
    bitmap.id = 50;
    bitmap.pageEntry = 0;
    VectorFillDef bitmapFill;
    bitmapFill.kind = 3;
    bitmapFill.bitmapId = 50;
    bitmapFill.bitmapMode = 1;
    bitmapFill.matrix = {0.04f, 0, -16, 0, 0.04f, 0};  // shape x 400..800 over the 16-pixel image
    std::vector<VectorShapeDef> shapes = {
        bitmap,
        SquareShape(1, Solid(0xFF0000FF), 0, 0, 800),
        SquareShape(2, Gradient(0, 0xFF00FF00, 0xFFFF0000, 200, 200), 200, 200, 400),
        SquareShape(3, Gradient(1, 0xFFFFFFFF, 0xFF000000, 400, 400), 400, 400, 400),
        SquareShape(4, Solid(0xFFFFFFFF), 0, 0, 400),
        SquareShape(5, bitmapFill, 400, 0, 400),
    };
    return OneFrame(8, shapes,
                    {Object(4, 2, 5), Object(1, 3), Object(2, 4), Object(3, 6), Object(5, 7)});
}

}  // namespace vectorfixture

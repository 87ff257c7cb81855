#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The payload of a vector sprite: the bytes after a vector sprite record's page entries, and the
// whole of a ".tvs" file.
namespace datafile {

struct VectorPointDef {
    float x = 0, y = 0;
};
// Rows (a, d), (b, e), (c, f): x' = a·x + b·y + c, y' = d·x + e·y + f.
using VectorMatrixDef = std::array<float, 6>;
inline constexpr VectorMatrixDef kVectorIdentity = {1, 0, 0, 0, 1, 0};

struct VectorFillDef {
    int32_t kind = 1;  // 1 solid, 2 gradient, 3 bitmap; others write only the kind
    uint32_t colour = 0xFFFFFFFF;
    int32_t gradientType = 0;
    int32_t gradientExtra = -1;  // written from format 8 on
    VectorMatrixDef matrix = kVectorIdentity;
    std::vector<std::pair<int32_t, uint32_t>> stops;  // ratio, colour
    int32_t bitmapMode = 0, bitmapId = 0;
};

// Counts are written for the elements given; each element's values take a word each.
struct VectorListDef {
    int32_t tag = 0, fillStyle = -1, lineStyle = -1;
    std::vector<VectorPointDef> fillPoints;
    std::vector<int32_t> pointPairs;     // two per pair
    std::vector<int32_t> fillTriangles;  // three per triangle
    std::vector<VectorPointDef> linePoints;
    std::vector<int32_t> lineTriangles;
    std::vector<int32_t> fillAaEdges;    // two per edge
    std::vector<VectorPointDef> fillAaPoints;
    std::vector<int32_t> lineAaEdges;
    std::vector<VectorPointDef> lineAaPoints;
};

struct VectorSubshapeDef {
    std::vector<VectorFillDef> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorListDef> lists;
};

struct VectorShapeDef {
    int32_t kind = 1;  // 1 shape, 2 bitmap; others write kind and id only
    int32_t id = 0;
    float bounds[4] = {};
    std::vector<VectorSubshapeDef> subshapes;
    // Bitmaps: from format 8 a page entry index, before it inline data of a format.
    int32_t bitmapFormat = 0, width = 0, height = 0, pageEntry = 0;
    std::vector<uint8_t> image, alpha, palette;
};

struct VectorObjectDef {
    int32_t visible = 1, shape = 0, depth = 1, clipDepth = 0;
    // Words 4-11 as stored: multiplier (1/256) blue, green, red, alpha, then addend blue, green,
    // red, alpha.
    int32_t colour[8] = {256, 256, 256, 256, 0, 0, 0, 0};
    float bounds[4] = {};  // twentieths of a pixel
    VectorMatrixDef matrix = kVectorIdentity;
};

struct VectorFrameDef {
    float bounds[4] = {};  // left, right, top, bottom in twentieths of a pixel
    std::vector<VectorObjectDef> objects;
};

struct VectorPayloadDef {
    int32_t format = 8;  // 4 writes the table length alone, later ones the flagged word and the format
    std::vector<uint8_t> jpegTables;
    std::vector<VectorShapeDef> shapes;
    int32_t kept = 0;
    float bounds[4] = {};  // left, right, top, bottom in twentieths of a pixel
    int32_t maskWidth = 0, maskHeight = 0;
    std::vector<VectorFrameDef> frames;
    std::vector<std::vector<uint8_t>> masks;  // run-length streams
};

std::vector<uint8_t> VectorPayloadBytes(const VectorPayloadDef& payload);

}  // namespace datafile

#pragma once

#include "sprites/VectorModel.h"

#include <cstdint>

class CSprite;
struct DeviceTexture;

// Points one primitive list may draw; a list with more fill points is skipped with a console line.
inline constexpr int32_t kVectorMaxPoints = 65536;

// What drawing one shape of a display object needs.
struct VectorShapeDraw {
    const float* transform;     // the object's matrix times the sprite transform
    float fringeScale;          // shape units per fringe-offset unit, so the fringe keeps its on-screen width
    bool antiAlias;
    const float* gradientBase;  // gradient space to texture space
    const int32_t* colour;      // red, green, blue, alpha of the draw
    const int32_t* fringeColour;
    const VectorFrameObject* object;  // its colour transform
    DeviceTexture* solidTexture;      // null: solid fills and lines draw untextured
    float solidU, solidV;
};

// Draws one shape-table entry (only shapes draw); the number of triangles written.
int32_t VectorShape_Draw(const CSprite& sprite, const VectorShapeEntry& shape, const VectorShapeDraw& draw);

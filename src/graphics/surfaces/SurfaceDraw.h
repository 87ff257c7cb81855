#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <cstdint>
#include <span>

// Surfaces drawn as textures. Each answers false for a surface without a texture.
bool GR_Surface_Draw(int32_t id, float x, float y);
bool GR_Surface_Draw_Ext(int32_t id, float x, float y, float xScale, float yScale, float angle, int32_t colour,
                         float alpha);
// Nothing for a width or height (of the rectangle or the surface) that is not above 0.
bool GR_Surface_Draw_Stretched(int32_t id, float x, float y, float width, float height, int32_t colour, float alpha);
bool GR_Surface_Draw_Part(int32_t id, float left, float top, float width, float height, float x, float y,
                          float xScale, float yScale, int32_t colour, float alpha);
bool GR_Surface_Draw_General(int32_t id, float left, float top, float width, float height, float x, float y,
                             float xScale, float yScale, float angle, int32_t colour1, int32_t colour2,
                             int32_t colour3, int32_t colour4, float alpha);
bool GR_Surface_Draw_Tiled(int32_t id, float x, float y, float xScale, float yScale, bool tileHorizontally,
                           bool tileVertically, float regionLeft, float regionTop, float regionRight,
                           float regionBottom, int32_t colour, float alpha);
// The application surface stretched into the window rectangle, letterboxed when keeping its aspect;
// with resetStates the drawing ignores (and afterwards sends again) the game's render states.
void GR_Surface_Draw_Application(int32_t id, float x, float y, float width, float height, bool keepAspect,
                                 bool resetStates);

// The draw_surface_* builtins, registered with the graphics module.
extern const std::span<const BuiltinFunctionRecord> SurfaceDraw_Builtins;

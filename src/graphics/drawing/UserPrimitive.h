#pragma once

#include <cstdint>

struct VertexTextured;

// Vertices built one by one between begin and end and drawn as one primitive of the batch's kinds
// (1 points .. 6 fan). Main thread only.

// The most vertices one primitive keeps; later ones are dropped.
inline constexpr int32_t kPrimitiveVertexMax = 1001;

// `texture` is a texture index, -1 for none, or the address of a page entry (as scripts hold it).
void GR_Draw_Primitive_Begin(int32_t kind, int64_t texture);
void GR_Draw_Vertex(float x, float y);
void GR_Draw_Vertex_Colour(float x, float y, int32_t colour, float alpha);
void GR_Draw_Vertex_Texture(float x, float y, float u, float v);
void GR_Draw_Vertex_Texture_Colour(float x, float y, float u, float v, int32_t colour, float alpha);
// Draws the stored vertices; they stay stored until the next begin, so a second end draws them
// again.
void GR_Draw_Primitive_End();
// Texture coordinates of 0..1 onto the page entry's rectangle on its page; unchanged without one.
void GR_Primitive_Map_UV(VertexTextured& vertex, float u, float v);

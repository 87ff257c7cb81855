#pragma once

#include <cstdint>

// The shape back-ends: each tessellates on the processor into the vertex batch with z = GR_Depth.
// Shapes drawn in the draw colour use the draw colour word; the colour variants take script
// colours whose top byte is replaced by the draw alpha. Most shapes add the primitive offset (one
// pixel) to their coordinates, so that integer positions land on pixel centres.

void GR_Draw_Point(float x, float y);
void GR_Draw_Point_Colour(float x, float y, int32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_Line_Colour(float x1, float y1, float x2, float y2, int32_t colour1, int32_t colour2);
// A quad `width` wide along the line; nothing for a line of length 0.
void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float width);
void GR_Draw_Line_Width_Colour(float x1, float y1, float x2, float y2, float width, int32_t colour1, int32_t colour2);
// A line with a triangular head at (x2, y2), `size` long but no longer than the line.
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
// Colours top-left, top-right, bottom-right, bottom-left.
void GR_Draw_Rectangle_Colour(float x1, float y1, float x2, float y2, int32_t colour1, int32_t colour2,
                              int32_t colour3, int32_t colour4, bool outline);
void GR_Draw_Roundrect(float x1, float y1, float x2, float y2, float radiusX, float radiusY, bool outline);
void GR_Draw_Roundrect_Colour(float x1, float y1, float x2, float y2, float radiusX, float radiusY,
                              int32_t centreColour, int32_t edgeColour, bool outline);
// Colour words used unchanged.
void GR_Draw_Roundrect_Core(float x1, float y1, float x2, float y2, float radiusX, float radiusY,
                            uint32_t centreColour, uint32_t edgeColour, bool outline);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void GR_Draw_Triangle_Colour(float x1, float y1, float x2, float y2, float x3, float y3, int32_t colour1,
                             int32_t colour2, int32_t colour3, bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_Ellipse_Colour(float x1, float y1, float x2, float y2, int32_t centreColour, int32_t edgeColour,
                            bool outline);
// Colour words used unchanged.
void GR_Draw_Ellipse_Core(float x1, float y1, float x2, float y2, uint32_t centreColour, uint32_t edgeColour,
                          bool outline);
void GR_Draw_Circle(float x, float y, float r, bool outline);
void GR_Draw_Circle_Colour(float x, float y, float r, int32_t centreColour, int32_t edgeColour, bool outline);
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up);
// amount 0..100 fills the bar from its start; direction 0 left, 1 right, 2 top, 3 bottom.
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t backColour, int32_t minColour,
                       int32_t midColour, int32_t maxColour, int32_t direction, bool showBack, bool showBorder);

// Clears the render target (colour word, alpha included), after drawing what is pending.
void GR_Draw_Clear(uint32_t colour);
void GR_Draw_Clear_Alpha(int32_t colour, float alpha);

#pragma once

// Point and rectangle containment in rectangles, triangles and circles, in single precision.
// The rectangle tests answer 0 (no contact), 1 (the rectangle lies wholly inside the shape) or
// 2 (they overlap otherwise).

// The corners are taken as given: with x1 > x2 or y1 > y2 nothing is inside.
bool Geom_PointInRectangle(float px, float py, float x1, float y1, float x2, float y2);
// Points on the two edges that meet at (x1, y1) are inside, those on the third edge outside; a
// degenerate triangle has no inside.
bool Geom_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);
bool Geom_PointInCircle(float px, float py, float cx, float cy, float radius);

// The interval [min, max] of the dot products of count (x, y) points with the axis.
void Geom_ProjectPoints(const float* points, int count, float axisX, float axisY, float& min, float& max);

// Both rectangles are normalised first; shared edges count as contact.
int Geom_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2);
// The rectangle is taken as given; shapes that only touch are apart.
int Geom_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                             float x3, float y3);
// Expects sx1 <= sx2 and sy1 <= sy2.
int Geom_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float radius);

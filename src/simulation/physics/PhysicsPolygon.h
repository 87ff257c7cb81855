#pragma once

#include <box2d/b2_math.h>

#include <cstdint>

class b2PolygonShape;

// Sets the engine polygon to the convex hull of the points, after welding points closer than the
// engine welds them; false, and the polygon untouched, when fewer than three points remain or they
// enclose no area the engine can take (it would stop the program on either).
bool Physics_SetPolygon(b2PolygonShape& polygon, const b2Vec2* points, int32_t count);

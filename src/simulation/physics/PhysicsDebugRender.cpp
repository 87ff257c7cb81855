/*
 * Translates Box2D's debug drawing calls into the runner's lines, triangles and ellipses. Each
 * call sets the draw colour first and then multiplies engine coordinates by 1 / scale, which turns
 * metres into pixels: at a scale of 0.1, 2 metres become 20 pixels. The draw colour is shared
 * state and is left changed afterwards.
 */
#include "simulation/physics/PhysicsDebugRender.h"
#include "simulation/physics/PhysicsParticleSystem.h"

#include "graphics/drawing/Colour.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/ShapeDraw.h"

#include <algorithm>

namespace {

// 0..1 to 0..255; NaN gives 0. A full component stays full instead of wrapping to 0.
int32_t Component(float value) {
    // 0.5 gives 128, while 1.0 gives 256 and is cut to 255. Negative values and NaN fail the
    // comparison below and give 0.
    const float steps = value * 256.0f;
    return steps >= 1 ? int32_t(std::min(steps, 255.0f)) : 0;
}

}  // namespace

int32_t Physics_DrawColour(const b2Color& colour) {
    return GR_Make_Colour_RGB(Component(colour.r), Component(colour.g), Component(colour.b));
}

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
    GR_Draw_Set_Colour(Physics_DrawColour(colour));
    const float k = 1.0f / scale_;
    for (int32 i = 0; i < count; i++) {
        const b2Vec2& a = vertices[i];
        // The remainder joins the last vertex back to the first and closes the outline.
        const b2Vec2& b = vertices[(i + 1) % count];
        GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
    }
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
    GR_Draw_Set_Colour(Physics_DrawColour(colour));
    const float k = 1.0f / scale_;
    // A fan from vertex 0 fills a convex polygon: five vertices give 0-1-2, 0-2-3 and 0-3-4. Fewer
    // than three draw nothing.
    for (int32 i = 1; i + 1 < count; i++)
        GR_Draw_Triangle(vertices[0].x * k, vertices[0].y * k, vertices[i].x * k, vertices[i].y * k,
                         vertices[i + 1].x * k, vertices[i + 1].y * k, false);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) {
    GR_Draw_Set_Colour(Physics_DrawColour(colour));
    const float k = 1.0f / scale_;
    // The ellipse is given by the corners of its bounding box, and the last argument asks for an
    // outline.
    GR_Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k,
                    (centre.y + radius) * k, true);
}

void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour) {
    GR_Draw_Set_Colour(Physics_DrawColour(colour));
    const float k = 1.0f / scale_;
    GR_Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k,
                    (centre.y + radius) * k, false);
}

// The colours are already whole components and skip the conversion from 0..1.
void CPhysicsDebugRender::DrawParticles(const b2Vec2* centres, float radius, const PhysicsParticleColour* colours,
                                        int32_t count) {
    const float k = 1.0f / scale_;
    for (int32_t i = 0; i < count; i++) {
        GR_Draw_Set_Colour(GR_Make_Colour_RGB(colours[i].r, colours[i].g, colours[i].b));
        const b2Vec2& centre = centres[i];
        GR_Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k,
                        (centre.y + radius) * k, true);
    }
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& from, const b2Vec2& to, const b2Color& colour) {
    GR_Draw_Set_Colour(Physics_DrawColour(colour));
    const float k = 1.0f / scale_;
    GR_Draw_Line(from.x * k, from.y * k, to.x * k, to.y * k);
}

// The body's axes, 0.4 metres long: x in red, y in blue.
void CPhysicsDebugRender::DrawTransform(const b2Transform& transform) {
    constexpr float kAxis = 0.4f;
    const float k = 1.0f / scale_;
    const b2Vec2 origin = transform.p;
    // The axis length is added in metres before scaling, so the axes grow and shrink with the rest
    // of the drawing.
    const b2Vec2 x = origin + kAxis * transform.q.GetXAxis();
    const b2Vec2 y = origin + kAxis * transform.q.GetYAxis();
    // Draw colours carry red in the low byte, so 0xff is red and 0xff0000 is blue.
    GR_Draw_Set_Colour(0xff);
    GR_Draw_Line(origin.x * k, origin.y * k, x.x * k, x.y * k);
    GR_Draw_Set_Colour(0xff0000);
    GR_Draw_Line(origin.x * k, origin.y * k, y.x * k, y.y * k);
}

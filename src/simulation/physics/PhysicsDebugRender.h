#pragma once

#include <box2d/b2_draw.h>

struct PhysicsParticleColour;

// Draws the engine's debug data in room pixels with the runner's shape drawing: every engine
// length times 1 / scale, in the colour the engine asks for.
class CPhysicsDebugRender : public b2Draw {
public:
    // The world's scale, read at each draw.
    explicit CPhysicsDebugRender(const float& scale) : scale_(scale) {}

    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& from, const b2Vec2& to, const b2Color& colour) override;
    void DrawTransform(const b2Transform& transform) override;
    // An outline circle of the radius about each particle, in its colour without its alpha.
    void DrawParticles(const b2Vec2* centres, float radius, const PhysicsParticleColour* colours, int32_t count);
    // Points are the engine's own markers of nothing the runner shows.
    void DrawPoint(const b2Vec2&, float, const b2Color&) override {}

private:
    const float& scale_;
};

// The engine's colour as a draw colour: each component of 0..1 in 256 steps, at most 255.
int32_t Physics_DrawColour(const b2Color& colour);

#include "simulation/physics/PhysicsParticleSystem.h"

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

class CandidateQuery : public b2QueryCallback {
public:
    explicit CandidateQuery(std::vector<CPhysicsParticleSystem::FixtureChild>& found) : found_(found) {}
    bool ReportFixture(b2Fixture* fixture) override {
        if (fixture->IsSensor()) return true;
        for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); child++)
            found_.push_back({fixture, child, fixture->GetAABB(child)});
        return true;
    }

private:
    std::vector<CPhysicsParticleSystem::FixtureChild>& found_;
};

// The surface point of a shape nearest to a point, with the outward normal there, in the
// shape's coordinates; inside only for circles and polygons.
struct Surface {
    b2Vec2 point;
    b2Vec2 normal;
    bool inside;
};

b2Vec2 NearestOnSegment(b2Vec2 p, b2Vec2 a, b2Vec2 b) {
    const b2Vec2 along = b - a;
    const float length2 = b2Dot(along, along);
    const float t = length2 > 0 ? b2Clamp(b2Dot(p - a, along) / length2, 0.0f, 1.0f) : 0.0f;
    return a + t * along;
}

// Outside a shape the normal points from the nearest point to p; p on the surface itself takes
// the given fallback.
Surface Outside(b2Vec2 p, b2Vec2 nearest, b2Vec2 fallback) {
    const b2Vec2 away = p - nearest;
    const float length = away.Length();
    return {nearest, length > b2_epsilon ? (1 / length) * away : fallback, false};
}

Surface NearestOnCircle(const b2CircleShape& circle, b2Vec2 p) {
    const b2Vec2 away = p - circle.m_p;
    const float length = away.Length();
    // A particle at the very centre leaves upwards on screen.
    const b2Vec2 normal = length > b2_epsilon ? (1 / length) * away : b2Vec2(0, -1);
    return {circle.m_p + circle.m_radius * normal, normal, length < circle.m_radius};
}

Surface NearestOnPolygon(const b2PolygonShape& polygon, b2Vec2 p) {
    int32 face = 0;
    float separation = -FLT_MAX;
    for (int32 i = 0; i < polygon.m_count; i++) {
        const float s = b2Dot(polygon.m_normals[i], p - polygon.m_vertices[i]);
        if (s > separation) {
            separation = s;
            face = i;
        }
    }
    // Inside, the nearest face is the least deep one.
    if (separation <= 0) return {p - separation * polygon.m_normals[face], polygon.m_normals[face], true};
    b2Vec2 nearest = polygon.m_vertices[0];
    float best = FLT_MAX;
    for (int32 i = 0; i < polygon.m_count; i++) {
        const b2Vec2 q = NearestOnSegment(p, polygon.m_vertices[i], polygon.m_vertices[(i + 1) % polygon.m_count]);
        const float d = b2DistanceSquared(p, q);
        if (d < best) {
            best = d;
            nearest = q;
        }
    }
    return Outside(p, nearest, polygon.m_normals[face]);
}

Surface NearestOnEdge(const b2EdgeShape& edge, b2Vec2 p) {
    const b2Vec2 along = edge.m_vertex2 - edge.m_vertex1;
    const b2Vec2 fallback = along.LengthSquared() > 0 ? b2Cross(1.0f, along) : b2Vec2(0, -1);
    b2Vec2 side = fallback;
    side.Normalize();
    return Outside(p, NearestOnSegment(p, edge.m_vertex1, edge.m_vertex2), side);
}

Surface NearestOnChild(const b2Shape& shape, int32 child, b2Vec2 p) {
    switch (shape.GetType()) {
    case b2Shape::e_circle:
        return NearestOnCircle(static_cast<const b2CircleShape&>(shape), p);
    case b2Shape::e_polygon:
        return NearestOnPolygon(static_cast<const b2PolygonShape&>(shape), p);
    case b2Shape::e_edge:
        return NearestOnEdge(static_cast<const b2EdgeShape&>(shape), p);
    case b2Shape::e_chain: {
        b2EdgeShape edge;
        static_cast<const b2ChainShape&>(shape).GetChildEdge(&edge, child);
        return NearestOnEdge(edge, p);
    }
    default:
        return {p, b2Vec2(0, -1), false};
    }
}

// The velocity, taken relative to the surface's own, keeps only what does not run into it.
void StopAgainst(b2Vec2& velocity, b2Vec2 surfaceVelocity, b2Vec2 normal) {
    const float into = b2Dot(velocity - surfaceVelocity, normal);
    if (into < 0) velocity -= into * normal;
}

}  // namespace

// A particle's move this step is cast against each fixture near it: one that crosses a surface
// stops one radius off it. A particle then inside a circle or polygon, or nearer a surface than
// its radius, is put one radius outside across the nearest face. Either way the velocity loses
// its part into the surface, taken relative to the surface's own motion, so that a moving body
// carries the particles before it. Powder also rubs along the surface, by the friction of the two
// mixed. A dynamic body is pushed back at the particle's place.
void CPhysicsParticleSystem::CollideWithFixtures(b2World& world, float dt) {
    const int32_t count = Count();
    if (count == 0) return;
    b2AABB all;
    all.lowerBound = all.upperBound = positions_[0];
    for (int32_t i = 0; i < count; i++) {
        all.lowerBound = b2Min(all.lowerBound, b2Min(positions_[size_t(i)], stepStart_[size_t(i)]));
        all.upperBound = b2Max(all.upperBound, b2Max(positions_[size_t(i)], stepStart_[size_t(i)]));
    }
    const b2Vec2 margin(radius, radius);
    all.lowerBound -= margin;
    all.upperBound += margin;
    candidates_.clear();
    CandidateQuery query(candidates_);
    world.QueryAABB(&query, all);
    if (candidates_.empty()) return;

    const float mass = ParticleMass();
    for (int32_t i = 0; i < count; i++) {
        const uint32_t flags = flags_[size_t(i)];
        if (flags & PHYSICS_PARTICLE_WALL) continue;
        const b2Vec2 start = stepStart_[size_t(i)];
        b2Vec2& position = positions_[size_t(i)];
        b2Vec2& velocity = velocities_[size_t(i)];
        b2AABB reach;
        reach.lowerBound = b2Min(start, position) - margin;
        reach.upperBound = b2Max(start, position) + margin;
        for (const CPhysicsParticleSystem::FixtureChild& candidate : candidates_) {
            if (!b2TestOverlap(reach, candidate.box)) continue;
            b2Body* body = candidate.fixture->GetBody();
            const b2Vec2 was = position;
            b2Vec2 normal(0, 0);
            if (start.x != position.x || start.y != position.y) {
                const b2RayCastInput ray{start, position, 1};
                b2RayCastOutput hit;
                if (candidate.fixture->RayCast(&hit, ray, candidate.child)) {
                    position = start + hit.fraction * (position - start) + radius * hit.normal;
                    normal = hit.normal;
                }
            }
            const b2Transform& frame = body->GetTransform();
            const Surface surface = NearestOnChild(*candidate.fixture->GetShape(), candidate.child, b2MulT(frame, position));
            const b2Vec2 point = b2Mul(frame, surface.point);
            if (surface.inside || b2DistanceSquared(position, point) < radius * radius) {
                normal = b2Mul(frame.q, surface.normal);
                position = point + radius * normal;
            }
            if (normal.x == 0 && normal.y == 0) continue;
            const b2Vec2 surfaceVelocity = body->GetLinearVelocityFromWorldPoint(position);
            StopAgainst(velocity, surfaceVelocity, normal);
            // What the surface moved the particle by: out along the normal, and back along the
            // surface by what friction held.
            b2Vec2 moved = std::max(0.0f, b2Dot(position - was, normal)) * normal;
            if (flags & PHYSICS_PARTICLE_POWDER) {
                const float depth = moved.Length();
                const b2Vec2 slid = (position - start) - dt * surfaceVelocity;
                const b2Vec2 tangent = slid - b2Dot(slid, normal) * normal;
                const float length = tangent.Length();
                const float friction = std::sqrt(PHYSICS_POWDER_FRICTION * candidate.fixture->GetFriction());
                if (length > b2_epsilon && depth > 0) {
                    const b2Vec2 held = (std::min(length, friction * depth) / length) * tangent;
                    position -= held;
                    moved -= held;
                    // The speed along the surface shrinks by as much, down to the surface's own.
                    const b2Vec2 relative = velocity - surfaceVelocity;
                    const b2Vec2 along = relative - b2Dot(relative, normal) * normal;
                    const float speed = along.Length();
                    if (speed > b2_epsilon) velocity -= (std::min(speed, held.Length() / dt) / speed) * along;
                }
            }
            // The body takes the momentum that moving the particle so within the step gave it:
            // a particle resting on it weighs on it, one caught between it and something that
            // holds pushes it back.
            if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse(-(mass / dt) * moved, position, true);
        }
    }
}

#pragma once

#include <box2d/b2_fixture.h>
#include <box2d/b2_math.h>
#include <box2d/b2_shape.h>

#include <cstdint>
#include <memory>
#include <vector>

// The shapes a fixture definition can hold.
enum class PhysicsShapeKind { None, Circle, Box, Polygon, Edge, Chain };

// Which fixtures meet: 32 category bits where the engine's own filter has 16. Two fixtures of one
// positive group always meet, of one negative group never; otherwise each mask must take the other's
// category.
struct PhysicsFilter {
    uint32_t category = 1;
    uint32_t mask = 0xffff;
    int16_t group = 0;

    static bool Meet(const PhysicsFilter& a, const PhysicsFilter& b) {
        if (a.group == b.group && a.group != 0) return a.group > 0;
        return (a.mask & b.category) != 0 && (b.mask & a.category) != 0;
    }
};

// A fixture definition that scripts build and bind to instances: a shape in engine units (metres)
// and its material. Every binding makes engine fixtures of its own; the definition stays.
class CPhysicsFixture {
public:
    explicit CPhysicsFixture(int32_t fixtureId);

    // Each replaces the shape and drops its points. Lengths in metres.
    bool SetCircleShape(float radius);
    bool SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool closed);
    // A point of a polygon (at most 8, clockwise on screen, convex) or of a chain.
    bool AddPoint(float x, float y);
    // Makes the engine shape from the points before a binding; false, with a report naming the
    // object, when they make no shape the engine can take.
    bool FinaliseShape(const char* objectName);

    // Refused, with a report, when not a finite number of 0 or more.
    bool SetDensity(float density);

    // A copy of the finished shape moved by the shift (metres), for one engine fixture; a chain
    // can be made running the other way.
    std::unique_ptr<b2Shape> ShapeAt(b2Vec2 shift, bool reversed) const;
    bool HasShape() const { return kind_ != PhysicsShapeKind::None; }
    PhysicsShapeKind Kind() const { return kind_; }

    int32_t id;
    float linearDamping = 0, angularDamping = 0;
    bool awake = true;
    bool kinematic = false;
    // The engine's fixture definition: shape, friction 0.2, restitution, density, sensor.
    b2FixtureDef definition;
    PhysicsFilter filter;

private:
    void ReplaceShape(PhysicsShapeKind kind, std::unique_ptr<b2Shape> shape);
    bool ConvexClockwise() const;

    PhysicsShapeKind kind_ = PhysicsShapeKind::None;
    std::unique_ptr<b2Shape> shape_;
    std::vector<b2Vec2> points_;
    bool chainClosed_ = false;
};

// The table of definitions by id; ids count from 1 and are never used again.
CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
// Every definition goes (program end, tests).
void PhysicsFixture_DeleteAll();

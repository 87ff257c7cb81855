/*
 * Keeps the fixture definitions that scripts build up and makes engine shapes from them. A setter
 * chooses the kind of shape, AddPoint extends polygons and chains, FinaliseShape checks the
 * result, and ShapeAt then produces a shifted copy for a binding. Definitions live in a table that
 * owns them and is created on first use.
 */
#include "simulation/physics/PhysicsFixture.h"
#include "simulation/physics/PhysicsPolygon.h"
#include "simulation/physics/PhysicsRefusals.h"

#include "runtime/containers/HashMap.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Matches Box2D's usual limit on polygon vertices.
constexpr size_t kMaxPolygonPoints = 8;

HashMap<int32_t, CPhysicsFixture*>* s_fixtures = nullptr;
// Not reset by PhysicsFixture_DeleteAll, so an old id cannot come to mean a newer definition.
int32_t s_lastFixtureId = 0;

HashMap<int32_t, CPhysicsFixture*>& Fixtures() {
    if (!s_fixtures) s_fixtures = new HashMap<int32_t, CPhysicsFixture*>(16);
    return *s_fixtures;
}

// The cast is unchecked: the caller must name the shape's real type, which ShapeAt takes from
// kind_.
template <typename Shape>
std::unique_ptr<b2Shape> Copy(const b2Shape& shape) {
    return std::make_unique<Shape>(static_cast<const Shape&>(shape));
}

}  // namespace

CPhysicsFixture::CPhysicsFixture(int32_t fixtureId) : id(fixtureId) {
    definition.friction = 0.2f;
    definition.restitution = 0;
    definition.density = 0;
}

// Clears the points and the closed flag, so setters that need either must fill it in after this
// call.
void CPhysicsFixture::ReplaceShape(PhysicsShapeKind kind, std::unique_ptr<b2Shape> shape) {
    kind_ = kind;
    shape_ = std::move(shape);
    points_.clear();
    chainClosed_ = false;
}

// The radius is checked before anything is replaced, so a refused call leaves the earlier shape in
// place.
bool CPhysicsFixture::SetCircleShape(float radius) {
    if (!Physics_Accepts(PhysicsRefusal::NotPositive, "physics_fixture_set_circle_shape", "the radius", {radius}))
        return false;
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = radius;
    ReplaceShape(PhysicsShapeKind::Circle, std::move(circle));
    return true;
}

bool CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight) {
    if (!Physics_Accepts(PhysicsRefusal::NotPositive, "physics_fixture_set_box_shape",
                         "the half width and half height", {halfWidth, halfHeight}))
        return false;
    auto box = std::make_unique<b2PolygonShape>();
    // SetAsBox takes half extents: 1 and 0.5 make a box 2 metres wide and 1 high.
    box->SetAsBox(halfWidth, halfHeight);
    ReplaceShape(PhysicsShapeKind::Box, std::move(box));
    return true;
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2) {
    auto edge = std::make_unique<b2EdgeShape>();
    edge->SetTwoSided(b2Vec2(x1, y1), b2Vec2(x2, y2));
    ReplaceShape(PhysicsShapeKind::Edge, std::move(edge));
    // The end points are kept as well because FinaliseShape checks them and ShapeAt rebuilds the
    // edge from them.
    points_ = {b2Vec2(x1, y1), b2Vec2(x2, y2)};
}

void CPhysicsFixture::SetPolygonShape() {
    // The engine polygon stays empty until FinaliseShape fills it from the points.
    ReplaceShape(PhysicsShapeKind::Polygon, std::make_unique<b2PolygonShape>());
    points_.reserve(kMaxPolygonPoints);
}

void CPhysicsFixture::SetChainShape(bool closed) {
    // This shape only holds the place; ShapeAt builds the real chain from points_.
    ReplaceShape(PhysicsShapeKind::Chain, std::make_unique<b2ChainShape>());
    chainClosed_ = closed;
}

// With the room's y axis down, the points must turn clockwise on screen: every point lies on the
// inner side of every edge, within a small tolerance.
bool CPhysicsFixture::ConvexClockwise() const {
    const size_t n = points_.size();
    for (size_t i = 0; i < n; i++) {
        const b2Vec2& pi = points_[i];
        const b2Vec2& pk = points_[(i + 1) % n];
        for (size_t j = 0; j < n; j++) {
            if (j == i || j == (i + 1) % n) continue;
            const b2Vec2& pj = points_[j];
            // The cross product is positive on the inner side. For the edge (0, 0) to (1, 0), the
            // point (1, 1) gives 1 and passes; for the edge (0, 0) to (0, 1), it gives -1 and
            // fails. Points in line give 0 and pass.
            if ((pj.y - pi.y) * (pk.x - pi.x) - (pj.x - pi.x) * (pk.y - pi.y) <= -1e-5f) return false;
        }
    }
    return true;
}

bool CPhysicsFixture::AddPoint(float x, float y) {
    switch (kind_) {
    case PhysicsShapeKind::None:
        Error_Report("physics_fixture_add_point called without shape having been set");
        return false;
    case PhysicsShapeKind::Polygon:
        if (points_.size() >= kMaxPolygonPoints) return false;
        points_.emplace_back(x, y);
        // Two points have no turning direction, so the test starts with the third and runs again
        // for each later one.
        if (points_.size() >= 3 && !ConvexClockwise()) {
            Error_Report("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", id);
            return false;
        }
        return true;
    case PhysicsShapeKind::Chain:
        points_.emplace_back(x, y);
        return true;
    default:
        return false;
    }
}

// Must succeed before ShapeAt is called: it fills the engine polygon and ensures that chains and
// edges have usable points. Circles and boxes were completed by their setters and pass straight
// through.
bool CPhysicsFixture::FinaliseShape(const char* objectName) {
    const auto shapeFor = [&](const char* shape) { return std::string("the ") + shape + " shape for " + objectName; };
    constexpr const char* kBind = "physics_fixture_bind";
    switch (kind_) {
    case PhysicsShapeKind::Polygon: {
        if (points_.size() < 3) {
            Error_Report("Too few vertices in polygon shape fixture for %s", objectName);
            return false;
        }
        if (!Physics_AcceptsPoints(PhysicsRefusal::PolygonWithoutArea, kBind, shapeFor("polygon").c_str(),
                                   points_.data(), points_.size()))
            return false;
        return Physics_SetPolygon(static_cast<b2PolygonShape&>(*shape_), points_.data(), int32_t(points_.size()));
    }
    case PhysicsShapeKind::Chain:
        // A closed chain and an open one are held to different rules about their points.
        return Physics_AcceptsPoints(chainClosed_ ? PhysicsRefusal::LoopTooShort : PhysicsRefusal::ChainTooShort, kBind,
                                     shapeFor("chain").c_str(), points_.data(), points_.size());
    case PhysicsShapeKind::Edge:
        return Physics_AcceptsPoints(PhysicsRefusal::EdgeTooShort, kBind, shapeFor("edge").c_str(), points_.data(),
                                     points_.size());
    default:
        return true;
    }
}

// Leaves the definition untouched, so one definition can serve many bindings with different
// shifts. Answers null when no shape has been set.
std::unique_ptr<b2Shape> CPhysicsFixture::ShapeAt(b2Vec2 shift, bool reversed) const {
    switch (kind_) {
    case PhysicsShapeKind::Circle: {
        auto circle = Copy<b2CircleShape>(*shape_);
        static_cast<b2CircleShape&>(*circle).m_p += shift;
        return circle;
    }
    case PhysicsShapeKind::Box:
    case PhysicsShapeKind::Polygon: {
        auto copy = Copy<b2PolygonShape>(*shape_);
        auto& polygon = static_cast<b2PolygonShape&>(*copy);
        // A shift leaves the edge normals as they are, so vertices and centroid are all that must
        // move. A box is stored as a polygon too.
        for (int32_t i = 0; i < polygon.m_count; i++) polygon.m_vertices[i] += shift;
        polygon.m_centroid += shift;
        return copy;
    }
    case PhysicsShapeKind::Edge: {
        auto edge = std::make_unique<b2EdgeShape>();
        edge->SetTwoSided(points_[0] + shift, points_[1] + shift);
        return edge;
    }
    case PhysicsShapeKind::Chain: {
        std::vector<b2Vec2> points = points_;
        for (b2Vec2& point : points) point += shift;
        // The order of the points decides which side of a chain collides, so reversing them makes
        // the opposite side solid.
        if (reversed) std::reverse(points.begin(), points.end());
        auto chain = std::make_unique<b2ChainShape>();
        if (chainClosed_) {
            // CreateLoop joins the last point to the first itself, so no ghost points are needed.
            chain->CreateLoop(points.data(), int32_t(points.size()));
        } else {
            // Ghost points that carry the end segments on keep bodies from catching on the ends.
            const size_t last = points.size() - 1;
            // Each ghost mirrors the neighbour through the end point: a chain starting (0, 0), (1,
            // 0) gets a ghost at (-1, 0). This reads two points, which the earlier check must have
            // ensured.
            chain->CreateChain(points.data(), int32_t(points.size()), points[0] + (points[0] - points[1]),
                               points[last] + (points[last] - points[last - 1]));
        }
        return chain;
    }
    default:
        return nullptr;
    }
}

bool CPhysicsFixture::SetDensity(float density) {
    if (!Physics_Accepts(PhysicsRefusal::Negative, "physics_fixture_set_density", "the density", {density}))
        return false;
    definition.density = density;
    return true;
}

CPhysicsFixture* PhysicsFixture_Create() {
    auto* fixture = new CPhysicsFixture(++s_lastFixtureId);
    Fixtures().Insert(fixture->id, fixture);
    return fixture;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id) {
    const auto* found = Fixtures().Find(id);
    return found ? found->value : nullptr;
}

// Engine fixtures already bound hold their own copies of the shape, so they outlive the
// definition. Answers false for an unknown id.
bool PhysicsFixture_Delete(int32_t id) {
    CPhysicsFixture* fixture = PhysicsFixture_Find(id);
    if (!fixture) return false;
    Fixtures().Delete(id);
    delete fixture;
    return true;
}

// The definitions go before the table that leads to them. Nulling the pointer lets the next use
// create a fresh table.
void PhysicsFixture_DeleteAll() {
    if (!s_fixtures) return;
    s_fixtures->ForEach([](auto& element) { delete element.value; });
    delete s_fixtures;
    s_fixtures = nullptr;
}

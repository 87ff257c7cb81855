/*
 * Builds an instance's physics body from the shape data of its object. A temporary fixture gets a
 * circle or a polygon, scaled by the image scale and the world's scale, then the object's material
 * and motion settings; the world binds it to the instance, and the fixture is deleted. An instance
 * that does not qualify is simply left without a body.
 */
#include "core/instances/InstancePhysics.h"

#include "core/objects/ObjectClass.h"
#include "core/rooms/Room.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "simulation/physics/PhysicsFixture.h"
#include "simulation/physics/PhysicsWorld.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kCircleShape = 0;

// A circle is its centre and a point on its rim, given in pixels of the unscaled sprite. The radius
// takes the scale's size, so that a mirrored instance keeps its circle.
bool SetCircle(CPhysicsFixture& fixture, const CObjectClass& object, const CInstance& instance, float scale,
               float* ox, float* oy) {
    if (object.physicsPoints.size() < 2) {
        Error_Report("Corrupt shape data for %s\n", object.name ? object.name : "");
        return false;
    }
    // The signs must agree as well: scales of -1 and 1 differ by 2 and are refused, while -1 and
    // -1 pass.
    if (!(std::fabs(instance.imageXScale - instance.imageYScale) < 0.0001f)) {
        Error_Report("Image scale for physics object using circle collision should not vary across axes: %s\n",
                     object.name ? object.name : "");
        return false;
    }
    const float xscale = instance.imageXScale;
    *ox = -object.physicsPoints[0].x * xscale;
    *oy = -object.physicsPoints[0].y * xscale;
    // The second point's x serves as the radius: 16 with a world scale of 0.1 and an image scale
    // of -2 gives 3.2.
    return fixture.SetCircleShape(scale * object.physicsPoints[1].x * std::fabs(xscale));
}

// Boxes and polygons are their points, scaled with the image; a mirror on one axis turns them.
void SetPolygon(CPhysicsFixture& fixture, const CObjectClass& object, const CInstance& instance, float scale) {
    fixture.SetPolygonShape();
    const float xscale = instance.imageXScale, yscale = instance.imageYScale;
    // One mirrored axis reverses the winding of the points, so they are added backwards, 3, 2, 1,
    // 0 for a box, to keep the order the object's data has. Two mirrored axes cancel out.
    const bool reversed = (xscale < 0) != (yscale < 0);
    const size_t count = object.physicsPoints.size();
    for (size_t i = 0; i < count; i++) {
        const PhysicsPoint& point = object.physicsPoints[reversed ? count - 1 - i : i];
        fixture.AddPoint(point.x * scale * xscale, point.y * scale * yscale);
    }
}

}  // namespace

void Instance_CreatePhysicsBody(CInstance* instance, CRoom* room) {
    const CObjectClass* object = instance->object;
    if (!object || !object->usesPhysics || !Sprite_Exists(instance->spriteIndex) || !room || !room->world) return;
    if (object->physicsPoints.empty()) {
        g_DebugConsole->Output("Physics data with no vertices found, ignoring\n");
        return;
    }
    CPhysicsWorld& world = *room->world;
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    float ox = 0, oy = 0;
    bool made = true;
    if (object->shape == kCircleShape)
        made = SetCircle(*fixture, *object, *instance, world.Scale(), &ox, &oy);
    else
        SetPolygon(*fixture, *object, *instance, world.Scale());
    if (made) {
        fixture->definition.density = object->density;
        fixture->definition.restitution = object->restitution;
        fixture->definition.friction = object->friction;
        fixture->definition.isSensor = object->sensor;
        // Limited before the narrowing, which would otherwise wrap: 40000 becomes 32767 and not
        // -25536.
        fixture->filter.group = int16_t(std::clamp(object->group, int32_t(INT16_MIN), int32_t(INT16_MAX)));
        fixture->linearDamping = object->linearDamping;
        fixture->angularDamping = object->angularDamping;
        fixture->awake = object->awake;
        fixture->kinematic = object->kinematic;
        world.BindFixture(*fixture, instance, ox, oy, true);
    }
    // Reached after a refused circle too, so the temporary fixture goes away in both cases.
    PhysicsFixture_Delete(fixture->id);
}

void Instance_RebuildPhysicsBody(CInstance* instance, CRoom* room) {
    // The old link is released first, so that the instance does not end up tied to two bodies. If
    // it no longer qualifies in the given room, it stays without one.
    instance->ReleasePhysicsLink();
    Instance_CreatePhysicsBody(instance, room);
}

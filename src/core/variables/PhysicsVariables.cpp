#include "core/datafile/GameData.h"
#include "core/objects/ObjectClass.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/variables/BuiltinGlobals.h"
#include "core/variables/InstanceVariableAccess.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "simulation/FrameClock.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

#include <box2d/b2_body.h>

#include <cmath>
#include <utility>

// The phy_* rows: an instance's physics body seen in room units (pixels, degrees, steps) while the
// engine keeps metres, radians and seconds.

namespace {

// What converts between the room and the engine: metres per pixel, and steps per second.
struct RoomUnits {
    float scale;
    float rate;
};

// Whether a row needs the instance's body alone, or the current room's world too (for its scale).
enum class PhysicsNeeds { Body, World };

using PhysicsRead = float (*)(const CPhysicsObject& object, const RoomUnits& units);
// False for a number that the body cannot take: nothing is changed then.
using PhysicsWrite = bool (*)(CPhysicsObject& object, double number, const RoomUnits& units);

struct PhysicsRow {
    const char* name;
    PhysicsNeeds needs;
    PhysicsRead read;
    PhysicsWrite write;  // null for a read-only row
};

const b2Body& EngineBody(const CPhysicsObject& object) { return *object.body; }

float Rotation(const CPhysicsObject& object, const RoomUnits&) {
    return Physics_Degrees(EngineBody(object).GetAngle());
}
float PositionX(const CPhysicsObject& object, const RoomUnits& units) {
    return EngineBody(object).GetPosition().x / units.scale;
}
float PositionY(const CPhysicsObject& object, const RoomUnits& units) {
    return EngineBody(object).GetPosition().y / units.scale;
}
float PreviousX(const CPhysicsObject& object, const RoomUnits& units) {
    return object.previousPosition.x / units.scale;
}
float PreviousY(const CPhysicsObject& object, const RoomUnits& units) {
    return object.previousPosition.y / units.scale;
}
float CentreX(const CPhysicsObject& object, const RoomUnits& units) {
    return EngineBody(object).GetWorldCenter().x / units.scale;
}
float CentreY(const CPhysicsObject& object, const RoomUnits& units) {
    return EngineBody(object).GetWorldCenter().y / units.scale;
}
float AngularVelocity(const CPhysicsObject& object, const RoomUnits&) {
    return Physics_Degrees(EngineBody(object).GetAngularVelocity());
}
float VelocityX(const CPhysicsObject& object, const RoomUnits& units) {
    return EngineBody(object).GetLinearVelocity().x / units.scale;
}
float VelocityY(const CPhysicsObject& object, const RoomUnits& units) {
    return EngineBody(object).GetLinearVelocity().y / units.scale;
}
float SpeedX(const CPhysicsObject& object, const RoomUnits& units) { return VelocityX(object, units) / units.rate; }
float SpeedY(const CPhysicsObject& object, const RoomUnits& units) { return VelocityY(object, units) / units.rate; }
float Speed(const CPhysicsObject& object, const RoomUnits& units) {
    const float x = SpeedX(object, units), y = SpeedY(object, units);
    return std::sqrt(x * x + y * y);
}
float AngularDamping(const CPhysicsObject& object, const RoomUnits&) { return EngineBody(object).GetAngularDamping(); }
float LinearDamping(const CPhysicsObject& object, const RoomUnits&) { return EngineBody(object).GetLinearDamping(); }
float Mass(const CPhysicsObject& object, const RoomUnits&) { return EngineBody(object).GetMass(); }
// The engine's inertia already holds the part that the centre of mass adds about the body's origin.
float Inertia(const CPhysicsObject& object, const RoomUnits&) { return EngineBody(object).GetInertia(); }
float Bullet(const CPhysicsObject& object, const RoomUnits&) { return EngineBody(object).IsBullet(); }
float FixedRotation(const CPhysicsObject& object, const RoomUnits&) { return EngineBody(object).IsFixedRotation(); }
float Active(const CPhysicsObject& object, const RoomUnits&) { return EngineBody(object).IsEnabled(); }
float Sleeping(const CPhysicsObject& object, const RoomUnits&) { return !EngineBody(object).IsAwake(); }
float Dynamic(const CPhysicsObject& object, const RoomUnits&) { return EngineBody(object).GetType() == b2_dynamicBody; }
float Kinematic(const CPhysicsObject& object, const RoomUnits&) {
    return EngineBody(object).GetType() == b2_kinematicBody;
}

// A value that is not a finite number would spread NaN to every body it touches, or stop the
// engine on one of its checks: such a value is refused before the engine sees it.
bool Finite(float value) { return std::isfinite(value); }

bool WriteRotation(CPhysicsObject& object, double number, const RoomUnits&) {
    if (!Finite(float(number))) return false;
    object.SetRotation(float(number));
    return true;
}
bool WriteAngularVelocity(CPhysicsObject& object, double number, const RoomUnits&) {
    if (!Finite(float(number))) return false;
    object.SetAngularVelocity(float(number));
    return true;
}
// A negative damping speeds bodies up without bound.
template <void (b2Body::*kSetter)(float)>
bool WriteDamping(CPhysicsObject& object, double number, const RoomUnits&) {
    const float damping = float(number);
    if (!Finite(damping) || damping < 0) return false;
    (object.body->*kSetter)(damping);
    return true;
}
template <void (b2Body::*kSetter)(bool)>
bool WriteSwitch(CPhysicsObject& object, double number, const RoomUnits&) {
    (object.body->*kSetter)(number > 0.5);
    return true;
}

// The room value in engine units, formed in single precision; the other axis keeps its value.
template <int kAxis, bool kPerStep>
bool WriteVelocity(CPhysicsObject& object, double number, const RoomUnits& units) {
    float value = float(number) * units.scale;
    if (kPerStep) value *= units.rate;
    if (!Finite(value)) return false;
    const b2Vec2 now = object.body->GetLinearVelocity();
    object.SetLinearVelocity(kAxis == 0 ? value : now.x, kAxis == 1 ? value : now.y);
    return true;
}
template <int kAxis>
bool WritePosition(CPhysicsObject& object, double number, const RoomUnits& units) {
    const float value = float(number) * units.scale;
    if (!Finite(value)) return false;
    const b2Vec2 now = object.body->GetPosition();
    object.SetPosition(kAxis == 0 ? value : now.x, kAxis == 1 ? value : now.y);
    return true;
}

using enum PhysicsNeeds;
constexpr PhysicsRow kBodyRows[] = {
    {"phy_rotation", Body, Rotation, WriteRotation},
    {"phy_position_x", World, PositionX, WritePosition<0>},
    {"phy_position_y", World, PositionY, WritePosition<1>},
    {"phy_angular_velocity", Body, AngularVelocity, WriteAngularVelocity},
    {"phy_linear_velocity_x", World, VelocityX, WriteVelocity<0, false>},
    {"phy_linear_velocity_y", World, VelocityY, WriteVelocity<1, false>},
    {"phy_speed_x", World, SpeedX, WriteVelocity<0, true>},
    {"phy_speed_y", World, SpeedY, WriteVelocity<1, true>},
    {"phy_angular_damping", Body, AngularDamping, WriteDamping<&b2Body::SetAngularDamping>},
    {"phy_linear_damping", Body, LinearDamping, WriteDamping<&b2Body::SetLinearDamping>},
    {"phy_bullet", Body, Bullet, WriteSwitch<&b2Body::SetBullet>},
    {"phy_fixed_rotation", Body, FixedRotation, WriteSwitch<&b2Body::SetFixedRotation>},
    {"phy_active", Body, Active, WriteSwitch<&b2Body::SetEnabled>},
    {"phy_mass", Body, Mass, nullptr},
    {"phy_inertia", Body, Inertia, nullptr},
    {"phy_com_x", World, CentreX, nullptr},
    {"phy_com_y", World, CentreY, nullptr},
    {"phy_speed", World, Speed, nullptr},
    {"phy_dynamic", Body, Dynamic, nullptr},
    {"phy_kinematic", Body, Kinematic, nullptr},
    {"phy_sleeping", Body, Sleeping, nullptr},
    {"phy_position_xprevious", World, PreviousX, nullptr},
    {"phy_position_yprevious", World, PreviousY, nullptr},
};

CPhysicsWorld* RoomWorld() { return Run_Room ? Run_Room->world : nullptr; }

// The current room's units; only called with a current room. Version-2 games step at the rate of
// the game-speed clock, older ones at the room's speed.
RoomUnits UnitsOf(const CPhysicsWorld& world) {
    const double rate = g_GameData.version2 ? GameSpeedClock.GetFPS() : double(Run_Room->speed);
    return {world.Scale(), float(rate)};
}

CPhysicsObject* PhysicsObjectOf(CInstance* self) {
    CInstance* instance = Variable_Instance(self);
    return instance ? instance->physicsObject : nullptr;
}

template <size_t kRow>
bool GetBodyRow(CInstance* self, int32_t, RValue* result) {
    const PhysicsRow& row = kBodyRows[kRow];
    const CPhysicsObject* object = PhysicsObjectOf(self);
    const CPhysicsWorld* world = RoomWorld();
    if (!object || (row.needs == World && !world)) {
        Value_SetUndefined(result);
        return true;
    }
    return Variable_ResultReal(result, row.read(*object, world ? UnitsOf(*world) : RoomUnits{}));
}

template <size_t kRow>
bool SetBodyRow(CInstance* self, int32_t, const RValue* value) {
    const PhysicsRow& row = kBodyRows[kRow];
    CPhysicsWorld* world = RoomWorld();
    if (row.needs == World) {
        if (!Run_Room) return true;
        if (!world) {
            Error_Report("Can not set any physics properties as physics has not been in this room.");
            return false;
        }
    }
    // A struct's method has no instance fields to write.
    CInstance* instance = Variable_Instance(self);
    if (!instance) return true;
    if (!instance->physicsObject) {
        const char* name = instance->object && instance->object->name ? instance->object->name : "";
        Error_Report("Can not set the physics property for object \"%s\", as physics have not been enabled for "
                     "this object.",
                     name);
        return false;
    }
    if (!row.write(*instance->physicsObject, Variable_Number(value), world ? UnitsOf(*world) : RoomUnits{})) {
        Error_Report("Invalid value passed to %s", row.name);
        return false;
    }
    return true;
}

// The contact of the collision event that is running: how many of its points involve self, and
// where each is. Outside such an event there are none.
bool GetCollisionPoints(CInstance* self, int32_t, RValue* result) {
    const CPhysicsWorld* world = RoomWorld();
    if (!world) {
        Value_SetUndefined(result);
        return true;
    }
    return Variable_ResultReal(result, world->GetCollisionPointCount(Variable_Instance(self)));
}

using ContactLookup = bool (CPhysicsWorld::*)(const CInstance*, int32_t, float*, float*) const;
struct ContactRow {
    const char* name;
    ContactLookup lookup;
    int axis;  // 0 x, 1 y
};
constexpr ContactRow kContactRows[] = {
    {"phy_collision_x", &CPhysicsWorld::GetCollisionPoint, 0},
    {"phy_collision_y", &CPhysicsWorld::GetCollisionPoint, 1},
    {"phy_col_normal_x", &CPhysicsWorld::GetCollisionNormal, 0},
    {"phy_col_normal_y", &CPhysicsWorld::GetCollisionNormal, 1},
};

// Self without such a point leaves the result unset.
template <size_t kRow>
bool GetContactRow(CInstance* self, int32_t index, RValue* result) {
    const ContactRow& row = kContactRows[kRow];
    if (!Run_Room) {
        Value_SetUndefined(result);
        return true;
    }
    if (index < 0) {
        Error_Report("Invalid index passed to %s %d", row.name, index);
        return false;
    }
    const CPhysicsWorld* world = Run_Room->world;
    if (!world) {
        Value_SetUndefined(result);
        return true;
    }
    float point[2];
    if ((world->*row.lookup)(Variable_Instance(self), index, &point[0], &point[1]))
        Variable_ResultReal(result, point[row.axis]);
    return true;
}

bool Writable(PhysicsWrite write) { return write != nullptr; }

// The rows in their order: the body's, then the contact's.
template <size_t... kRow>
void AddBodyRows(std::index_sequence<kRow...>) {
    (Variable_BuiltIn_Add(kBodyRows[kRow].name, GetBodyRow<kRow>,
                          Writable(kBodyRows[kRow].write) ? SetBodyRow<kRow> : nullptr),
     ...);
}
template <size_t... kRow>
void AddContactRows(std::index_sequence<kRow...>) {
    Variable_BuiltIn_Add("phy_collision_points", GetCollisionPoints, nullptr);
    (Variable_BuiltIn_Add(kContactRows[kRow].name, GetContactRow<kRow>, nullptr), ...);
}

}  // namespace

void Variable_RegisterInstancePhysics() {
    AddBodyRows(std::make_index_sequence<std::size(kBodyRows)>());
    AddContactRows(std::make_index_sequence<std::size(kContactRows)>());
}

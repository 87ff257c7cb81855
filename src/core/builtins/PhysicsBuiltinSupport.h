#pragma once

#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/values/Value.h"

#include <span>

class CPhysicsWorld;

// What the physics builtins share: their reports, the world they act in, and their families in
// registration order.

inline constexpr const char* PHYSICS_NO_ROOM = "No room is available to create a physics world for";
inline constexpr const char* PHYSICS_NO_WORLD = "The current room does not have a physics world representation";
inline constexpr const char* PHYSICS_NO_BODY = "The instance does not have an associated physics representation";
inline constexpr const char* PHYSICS_NO_FIXTURE = "The physics fixture does not exist";
inline constexpr const char* PHYSICS_NO_JOINT = "A joint does not exist";

// The current room's world; null without a room or a world.
inline CPhysicsWorld* PhysicsBuiltin_World() { return Run_Room ? Run_Room->world : nullptr; }
// The current room's world; null, with the report that the room has none, otherwise.
CPhysicsWorld* PhysicsBuiltin_WorldOrReport();

// The families, each in the order scripts see it registered.
extern const std::span<const BuiltinFunctionRecord> Physics_WorldBuiltins;
extern const std::span<const BuiltinFunctionRecord> Physics_FixtureBuiltins;
extern const std::span<const BuiltinFunctionRecord> Physics_BodyBuiltins;
extern const std::span<const BuiltinFunctionRecord> Physics_JointBuiltins;
extern const std::span<const BuiltinFunctionRecord> Physics_ParticleBuiltins;
extern const std::span<const BuiltinFunctionRecord> Physics_ParticleGroupBuiltins;

#pragma once

#include "simulation/physics/PhysicsJoint.h"

#include <box2d/b2_distance_joint.h>
#include <box2d/b2_friction_joint.h>
#include <box2d/b2_gear_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_pulley_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_weld_joint.h>
#include <box2d/b2_wheel_joint.h>

#include <type_traits>

// The engine class behind each joint kind.
template <PhysicsJointKind Kind>
struct PhysicsEngineJoint;
template <> struct PhysicsEngineJoint<PhysicsJointKind::Revolute> { using Type = b2RevoluteJoint; };
template <> struct PhysicsEngineJoint<PhysicsJointKind::Prismatic> { using Type = b2PrismaticJoint; };
template <> struct PhysicsEngineJoint<PhysicsJointKind::Distance> { using Type = b2DistanceJoint; };
template <> struct PhysicsEngineJoint<PhysicsJointKind::Pulley> { using Type = b2PulleyJoint; };
template <> struct PhysicsEngineJoint<PhysicsJointKind::Gear> { using Type = b2GearJoint; };
template <> struct PhysicsEngineJoint<PhysicsJointKind::Wheel> { using Type = b2WheelJoint; };
template <> struct PhysicsEngineJoint<PhysicsJointKind::Weld> { using Type = b2WeldJoint; };
template <> struct PhysicsEngineJoint<PhysicsJointKind::Friction> { using Type = b2FrictionJoint; };
template <> struct PhysicsEngineJoint<PhysicsJointKind::Rope> { using Type = b2DistanceJoint; };

// Calls fn with the engine joint as its own class when the joint is of one of the kinds, so that
// kinds sharing a method name share one call; the result, or 0 when the joint is of another kind.
template <PhysicsJointKind... Kinds, typename Fn>
float Physics_OnJoint(const CPhysicsJoint& record, Fn fn) {
    float result = 0;
    const auto visit = [&]<PhysicsJointKind Kind>() {
        if (record.kind != Kind) return;
        auto* engine = static_cast<typename PhysicsEngineJoint<Kind>::Type*>(record.joint);
        if constexpr (std::is_void_v<decltype(fn(engine))>)
            fn(engine);
        else
            result = float(fn(engine));
    };
    (visit.template operator()<Kinds>(), ...);
    return result;
}

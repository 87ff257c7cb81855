#pragma once

#include <cstdint>

class CPhysicsWorld;
class b2Joint;

// The joint kinds scripts make, numbered as scripts and value kinds know them. A rope is an engine
// distance joint that only stops its bodies from parting, so the record, not the engine, knows it.
enum class PhysicsJointKind : int32_t {
    Revolute = 1,
    Prismatic = 2,
    Distance = 3,
    Pulley = 4,
    Gear = 6,
    Wheel = 7,
    Weld = 8,
    Friction = 9,
    Rope = 10,
};

// A joint between the bodies of two instances: the engine joint and what scripts know of it, under
// an id that scripts hold. The engine joint's user data points back at the record.
class CPhysicsJoint {
public:
    CPhysicsJoint(CPhysicsWorld* jointWorld, b2Joint* engineJoint, int32_t jointId, PhysicsJointKind jointKind)
        : world(jointWorld), joint(engineJoint), id(jointId), kind(jointKind) {}

    // Revolute, prismatic and wheel joints switch their motors; other kinds are left alone.
    void EnableMotor(bool on);
    // A value by its value kind (0 to 24), lengths in room pixels; 0 for a kind that does not
    // apply to this joint. Writes take engine units; a write that does not apply is ignored, and
    // one the engine cannot take is reported and ignored.
    float GetValue(int32_t valueKind) const;
    void SetValue(int32_t valueKind, float value);

    // The frequency (Hz) and damping ratio of a distance, wheel or weld joint. A distance joint with
    // a frequency above 0 is a spring about its length, otherwise rigid at it.
    void SetSpring(float frequencyHz, float ratio);
    // The engine's stiffness and damping from the frequency and damping ratio and the bodies'
    // current masses, which bindings and density changes alter.
    void ApplyStiffness();
    // Sets both length limits of an engine distance joint (distance and rope joints), in metres.
    void SetDistanceLimits(float minimum, float maximum);
    // A joint's new state reaches sleeping bodies at the next step.
    void WakeBodies();

    CPhysicsWorld* world;
    b2Joint* joint;
    int32_t id;
    PhysicsJointKind kind;
    float frequency = 0;     // as given or last written
    float dampingRatio = 0;  // as given or last written
};

// The table of joints by id; ids count from 1 and are never used again.
CPhysicsJoint* PhysicsJoint_Find(int32_t id);
// Null for an engine joint that the runner did not make.
CPhysicsJoint* PhysicsJoint_FindByEngineJoint(const b2Joint* joint);
// False, with a report naming the function, once every id has been handed out.
bool PhysicsJoint_IdsLeft(const char* function);
// Enters the engine joint in the table under the next id.
CPhysicsJoint* PhysicsJoint_Add(CPhysicsWorld* world, b2Joint* joint, PhysicsJointKind kind);
// Deletes the gear joints that use the joint, then the joint, from the table and its world.
void PhysicsJoint_Delete(CPhysicsJoint* joint);

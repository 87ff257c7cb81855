#include "simulation/physics/PhysicsJoint.h"
#include "simulation/physics/PhysicsJointEngine.h"

#include "runtime/containers/HashMap.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "simulation/physics/PhysicsWorld.h"

#include <box2d/b2_body.h>

#include <vector>

namespace {

// A spring's upper length limit, far beyond any room: with the largest float instead, the engine's
// bias for that unused limit overflows to infinity.
constexpr float kNoMaximum = 100000.0f;

HashMap<int32_t, CPhysicsJoint*>* s_joints = nullptr;
int32_t s_lastJointId = 0;

HashMap<int32_t, CPhysicsJoint*>& Joints() {
    if (!s_joints) s_joints = new HashMap<int32_t, CPhysicsJoint*>(16);
    return *s_joints;
}

void Remove(CPhysicsJoint* record) {
    Joints().Delete(record->id);
    record->world->Engine().DestroyJoint(record->joint);
    delete record;
}

// The gear joints of the engine world that hold the joint.
std::vector<b2Joint*> GearsOver(b2World& engine, const b2Joint* joint) {
    std::vector<b2Joint*> gears;
    for (b2Joint* other = engine.GetJointList(); other; other = other->GetNext()) {
        if (other->GetType() != e_gearJoint) continue;
        auto* gear = static_cast<b2GearJoint*>(other);
        if (gear->GetJoint1() == joint || gear->GetJoint2() == joint) gears.push_back(other);
    }
    return gears;
}

}  // namespace

CPhysicsJoint* PhysicsJoint_Find(int32_t id) {
    const auto* found = Joints().Find(id);
    return found ? found->value : nullptr;
}

CPhysicsJoint* PhysicsJoint_FindByEngineJoint(const b2Joint* joint) {
    return reinterpret_cast<CPhysicsJoint*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
}

bool PhysicsJoint_IdsLeft(const char* function) {
    if (s_lastJointId < INT32_MAX) return true;
    Error_Report("%s: every joint id has been handed out", function);
    return false;
}

CPhysicsJoint* PhysicsJoint_Add(CPhysicsWorld* world, b2Joint* joint, PhysicsJointKind kind) {
    auto* record = new CPhysicsJoint(world, joint, ++s_lastJointId, kind);
    joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(record);
    Joints().Insert(record->id, record);
    return record;
}

void PhysicsJoint_Delete(CPhysicsJoint* record) {
    // A gear reads the bodies of both its joints but is attached to only one body of each, so the
    // engine would not take it along with a joint or body it still reads: it goes first.
    b2World& engine = record->world->Engine();
    for (b2Joint* gear : GearsOver(engine, record->joint)) {
        if (CPhysicsJoint* gearRecord = PhysicsJoint_FindByEngineJoint(gear))
            Remove(gearRecord);
        else
            engine.DestroyJoint(gear);
    }
    Remove(record);
}

void CPhysicsJoint::WakeBodies() {
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
}

void CPhysicsJoint::EnableMotor(bool on) {
    using enum PhysicsJointKind;
    Physics_OnJoint<Revolute, Prismatic, Wheel>(*this, [&](auto* motorised) {
        WakeBodies();
        motorised->EnableMotor(on);
    });
}

void CPhysicsJoint::SetDistanceLimits(float minimum, float maximum) {
    // Each limit is clamped against the other as it is set: the maximum is opened first.
    auto* distance = static_cast<b2DistanceJoint*>(joint);
    distance->SetMaxLength(kNoMaximum);
    distance->SetMinLength(minimum);
    distance->SetMaxLength(maximum);
}

void CPhysicsJoint::SetSpring(float frequencyHz, float ratio) {
    frequency = frequencyHz;
    dampingRatio = ratio;
    if (kind == PhysicsJointKind::Distance) {
        const float length = static_cast<b2DistanceJoint*>(joint)->GetLength();
        if (frequency > 0)
            SetDistanceLimits(b2_linearSlop, kNoMaximum);
        else
            SetDistanceLimits(length, length);
    }
    ApplyStiffness();
}

void CPhysicsJoint::ApplyStiffness() {
    using enum PhysicsJointKind;
    if (kind != Distance && kind != Wheel && kind != Weld) return;
    // A frequency of 0 or less makes no spring: a weld stays rigid and a wheel's axis free.
    float stiffness = 0, damping = 0;
    if (frequency > 0) {
        if (kind == Weld)
            b2AngularStiffness(stiffness, damping, frequency, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
        else
            b2LinearStiffness(stiffness, damping, frequency, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
    }
    Physics_OnJoint<Distance, Wheel, Weld>(*this, [&](auto* spring) {
        spring->SetStiffness(stiffness);
        spring->SetDamping(damping);
    });
}

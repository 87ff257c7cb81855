/*
 * Reads and writes a joint's values through one table whose row number is the value kind. GetValue
 * and SetValue look up the row and call its reader or writer, which reaches the engine joint
 * through Physics_OnJoint, so a joint of a kind the row does not name reads 0 and drops writes.
 * Many lengths are read in pixels but written in metres, so a value read back cannot simply be
 * written again. Writers rely on SetValue having turned away numbers that are not finite.
 */
#include "simulation/physics/PhysicsJoint.h"
#include "simulation/physics/PhysicsJointEngine.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

#include "runtime/diagnostics/ErrorReport.h"

#include <iterator>

namespace {

using enum PhysicsJointKind;

constexpr const char* kSetValue = "physics_joint_set_value";

// The scale is metres per pixel, so dividing gives pixels: at a scale of 0.1, 2.5 metres read as
// 25.
float Pixels(const CPhysicsJoint& record, float metres) { return metres / record.world->Scale(); }

// Reaction and motor values are asked for over one engine step of the world.
float InverseStep(const CPhysicsJoint& record) {
    const int32_t speed = record.world->UpdateSpeed();
    // A speed of 0 or less gives 0 instead of a division by zero.
    return speed > 0 ? 1.0f / float(speed) : 0.0f;
}

// The test is on the kind, not the frequency, so a rigid distance joint with frequency 0 passes
// too. A rope does not, although its engine class is the same as a distance joint's.
bool IsSpring(const CPhysicsJoint& record) {
    return record.kind == Distance || record.kind == Wheel || record.kind == Weld;
}

// The revolute joint's limits, in radians, unless the lower would be above the upper: the engine
// stops the program on such limits.
void SetRevoluteLimits(CPhysicsJoint& record, bool lower, float degrees) {
    Physics_OnJoint<Revolute>(record, [&](b2RevoluteJoint* revolute) {
        const float angle = Physics_Radians(degrees);
        // Only one limit is given, so it is checked against the other as it now stands. With
        // limits of -45 and 45 degrees, a lower limit of 60 is refused; to reach 60 to 90, the
        // upper limit has to be written first.
        const float low = lower ? angle : revolute->GetLowerLimit();
        const float high = lower ? revolute->GetUpperLimit() : angle;
        if (Physics_Accepts(PhysicsRefusal::LimitsReversed, kSetValue, "the revolute joint's angle limits", {low, high}))
            revolute->SetLimits(low, high);
    });
}

// The engine stops the program on a friction joint's negative maximum.
bool FrictionMaximum(float value) {
    // Kinds 23 and 24 share this check, which is why the report's wording covers both force and
    // torque.
    return Physics_Accepts(PhysicsRefusal::Negative, kSetValue, "a friction joint's maximum force and torque", {value});
}

// The lambdas in the table capture nothing, which is what lets them convert to these plain
// function pointers.
struct ValueKind {
    float (*read)(const CPhysicsJoint&);
    void (*write)(CPhysicsJoint&, float);  // null for a value that cannot be written
};

// Indexed by value kind.
const ValueKind kValueKinds[] = {
    {[](const CPhysicsJoint& j) { return Pixels(j, j.joint->GetAnchorA().x); }, nullptr},
    {[](const CPhysicsJoint& j) { return Pixels(j, j.joint->GetAnchorA().y); }, nullptr},
    {[](const CPhysicsJoint& j) { return Pixels(j, j.joint->GetAnchorB().x); }, nullptr},
    {[](const CPhysicsJoint& j) { return Pixels(j, j.joint->GetAnchorB().y); }, nullptr},
    {[](const CPhysicsJoint& j) { return j.joint->GetReactionForce(InverseStep(j)).x; }, nullptr},
    {[](const CPhysicsJoint& j) { return j.joint->GetReactionForce(InverseStep(j)).y; }, nullptr},
    {[](const CPhysicsJoint& j) { return j.joint->GetReactionTorque(InverseStep(j)); }, nullptr},
    // 7: motor speed
    {[](const CPhysicsJoint& j) {
         // The generic lambda is compiled once for each engine class listed, so a kind can join
         // the list only if its class has a method of this name.
         return Physics_OnJoint<Revolute, Prismatic, Wheel>(j, [](auto* m) { return m->GetMotorSpeed(); });
     },
     [](CPhysicsJoint& j, float v) {
         Physics_OnJoint<Revolute, Prismatic, Wheel>(j, [&](auto* m) {
             // Runs on every write that reaches a motor, even one that repeats the present speed.
             j.WakeBodies();
             m->SetMotorSpeed(v);
         });
     }},
    // 8: a revolute joint's angle, a weld's reference angle
    {[](const CPhysicsJoint& j) {
         // The two classes name their getters differently, so one generic call cannot serve both.
         // Both angles are in radians, unlike the limits of kinds 19 and 20.
         if (j.kind == Weld)
             return Physics_OnJoint<Weld>(j, [](b2WeldJoint* w) { return w->GetReferenceAngle(); });
         return Physics_OnJoint<Revolute>(j, [](b2RevoluteJoint* r) { return r->GetJointAngle(); });
     },
     nullptr},
    // 9: motor torque
    {[](const CPhysicsJoint& j) {
         return Physics_OnJoint<Revolute, Wheel>(j, [&](auto* m) { return m->GetMotorTorque(InverseStep(j)); });
     },
     nullptr},
    // 10: maximum motor torque
    {[](const CPhysicsJoint& j) {
         return Physics_OnJoint<Revolute, Wheel>(j, [](auto* m) { return m->GetMaxMotorTorque(); });
     },
     [](CPhysicsJoint& j, float v) {
         Physics_OnJoint<Revolute, Wheel>(j, [&](auto* m) { m->SetMaxMotorTorque(v); });
     }},
    // 11: translation along the axis
    {[](const CPhysicsJoint& j) {
         return Physics_OnJoint<Prismatic, Wheel>(j, [&](auto* m) { return Pixels(j, m->GetJointTranslation()); });
     },
     nullptr},
    // 12: speed along the axis
    {[](const CPhysicsJoint& j) {
         // The speed stays in metres per second, although the translation in the row above is read
         // in pixels.
         if (j.kind == Wheel)
             return Physics_OnJoint<Wheel>(j, [](b2WheelJoint* w) { return w->GetJointLinearSpeed(); });
         return Physics_OnJoint<Prismatic>(j, [](b2PrismaticJoint* p) { return p->GetJointSpeed(); });
     },
     nullptr},
    // 13: motor force
    {[](const CPhysicsJoint& j) {
         return Physics_OnJoint<Prismatic>(j, [&](b2PrismaticJoint* p) { return p->GetMotorForce(InverseStep(j)); });
     },
     nullptr},
    // 14: maximum motor force
    {[](const CPhysicsJoint& j) {
         return Physics_OnJoint<Prismatic>(j, [](b2PrismaticJoint* p) { return p->GetMaxMotorForce(); });
     },
     [](CPhysicsJoint& j, float v) {
         Physics_OnJoint<Prismatic>(j, [&](b2PrismaticJoint* p) { p->SetMaxMotorForce(v); });
     }},
    // 15: a distance joint's length, a pulley's first length; written in metres
    {[](const CPhysicsJoint& j) {
         // A rope reads 0 here, because the match is on the record's kind and not on the engine
         // class. A pulley's length can be read, but the writer below visits distance joints
         // alone.
         if (j.kind == Pulley)
             return Physics_OnJoint<Pulley>(j, [&](b2PulleyJoint* p) { return Pixels(j, p->GetLengthA()); });
         return Physics_OnJoint<Distance>(j, [&](b2DistanceJoint* d) { return Pixels(j, d->GetLength()); });
     },
     [](CPhysicsJoint& j, float v) {
         Physics_OnJoint<Distance>(j, [&](b2DistanceJoint* d) {
             // The engine raises a length below b2_linearSlop to that value and returns what it
             // kept, so the limits have to use the result and not v.
             const float length = d->SetLength(v);
             // A rigid joint is held by equal limits, so both must follow the new length: writing
             // 3 sets them to 3 and 3. A spring's limits are left alone, since equal ones would
             // stop it stretching.
             if (!(j.frequency > 0)) j.SetDistanceLimits(length, length);
         });
     }},
    // 16: a pulley's second length
    {[](const CPhysicsJoint& j) {
         return Physics_OnJoint<Pulley>(j, [&](b2PulleyJoint* p) { return Pixels(j, p->GetLengthB()); });
     },
     nullptr},
    // 17: damping ratio
    {[](const CPhysicsJoint& j) { return IsSpring(j) ? j.dampingRatio : 0.0f; },
     [](CPhysicsJoint& j, float v) {
         // SetSpring takes both numbers at once, so the stored frequency is handed back unchanged.
         // The frequency row does the same with the damping ratio.
         if (IsSpring(j)) j.SetSpring(j.frequency, v);
     }},
    // 18: frequency
    {[](const CPhysicsJoint& j) { return IsSpring(j) ? j.frequency : 0.0f; },
     [](CPhysicsJoint& j, float v) {
         if (IsSpring(j)) j.SetSpring(v, j.dampingRatio);
     }},
    // 19: revolute lower limit, degrees
    {[](const CPhysicsJoint& j) {
         return Physics_OnJoint<Revolute>(j, [](b2RevoluteJoint* r) { return Physics_Degrees(r->GetLowerLimit()); });
     },
     [](CPhysicsJoint& j, float v) { SetRevoluteLimits(j, true, v); }},
    // 20: revolute upper limit, degrees
    {[](const CPhysicsJoint& j) {
         return Physics_OnJoint<Revolute>(j, [](b2RevoluteJoint* r) { return Physics_Degrees(r->GetUpperLimit()); });
     },
     [](CPhysicsJoint& j, float v) { SetRevoluteLimits(j, false, v); }},
    // 21: revolute limit enabled
    {[](const CPhysicsJoint& j) {
         return Physics_OnJoint<Revolute>(j, [](b2RevoluteJoint* r) { return r->IsLimitEnabled() ? 1 : 0; });
     },
     [](CPhysicsJoint& j, float v) {
         // The flag arrives as a float: 1 switches the limits on, while 0.5 or anything below it
         // switches them off.
         Physics_OnJoint<Revolute>(j, [&](b2RevoluteJoint* r) { r->EnableLimit(v > 0.5f); });
     }},
    // 22: a rope's maximum length; written in metres, the length with it
    {[](const CPhysicsJoint& j) {
         return Physics_OnJoint<Rope>(j, [&](b2DistanceJoint* d) { return Pixels(j, d->GetMaxLength()); });
     },
     [](CPhysicsJoint& j, float v) {
         // The minimum is b2_linearSlop, so the bodies may come together freely. Taking the
         // maximum from what SetLength returns keeps it from falling below that minimum.
         Physics_OnJoint<Rope>(j, [&](b2DistanceJoint* d) { j.SetDistanceLimits(b2_linearSlop, d->SetLength(v)); });
     }},
    // 23: friction maximum torque
    {[](const CPhysicsJoint& j) {
         return Physics_OnJoint<Friction>(j, [](b2FrictionJoint* f) { return f->GetMaxTorque(); });
     },
     [](CPhysicsJoint& j, float v) {
         Physics_OnJoint<Friction>(j, [&](b2FrictionJoint* f) {
             // The check sits inside the visit, so a negative value sent to a joint of another
             // kind is dropped without a report.
             if (FrictionMaximum(v)) f->SetMaxTorque(v);
         });
     }},
    // 24: friction maximum force
    {[](const CPhysicsJoint& j) {
         return Physics_OnJoint<Friction>(j, [](b2FrictionJoint* f) { return f->GetMaxForce(); });
     },
     [](CPhysicsJoint& j, float v) {
         Physics_OnJoint<Friction>(j, [&](b2FrictionJoint* f) {
             if (FrictionMaximum(v)) f->SetMaxForce(v);
         });
     }},
};

const ValueKind* Find(int32_t valueKind) {
    // The table has 25 rows, so kinds 0 to 24 pass. A row inserted anywhere but at the end would
    // renumber every kind after it.
    if (valueKind < 0 || valueKind >= int32_t(std::size(kValueKinds))) return nullptr;
    return &kValueKinds[valueKind];
}

}  // namespace

float CPhysicsJoint::GetValue(int32_t valueKind) const {
    const ValueKind* row = Find(valueKind);
    return row ? row->read(*this) : 0.0f;
}

void CPhysicsJoint::SetValue(int32_t valueKind, float value) {
    const ValueKind* row = Find(valueKind);
    // The order decides what is reported: an unknown kind or a read-only value is dropped
    // silently, before the number is looked at. The finite check then comes before the joint's
    // kind is known, so it also covers writes that would not apply to this joint.
    if (!row || !row->write || !Physics_Finite(kSetValue, {value})) return;
    row->write(*this, value);
}

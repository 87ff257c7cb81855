/*
 * Makes the engine's joints from script values and keeps them in step with the joint table. Each
 * create function scales pixel lengths to metres, refuses values the engine cannot take, fills an
 * engine definition and hands it to AddJoint, which makes the joint and its record; scripts get
 * only the record's id. Deletion goes the other way, from ids through the table, so that no record
 * outlasts its engine joint. The objects passed in must have bodies, since these are used without
 * a test.
 */
#include "simulation/physics/PhysicsJoint.h"
#include "simulation/physics/PhysicsJointEngine.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

#include "runtime/diagnostics/ErrorReport.h"

#include <box2d/b2_body.h>

#include <vector>

namespace {

// Turns AddJoint's null into the -1 that scripts get for a refused joint.
int32_t IdOf(const CPhysicsJoint* record) { return record ? record->id : -1; }

// Ids rather than records: deleting one joint may take gear joints of the same list with it.
void AddId(std::vector<int32_t>& ids, const b2Joint* joint) {
    if (const CPhysicsJoint* record = PhysicsJoint_FindByEngineJoint(joint)) ids.push_back(record->id);
}

// Each id is looked up again just before its deletion. If a revolute joint has id 1 and a gear
// built on it id 5, deleting 1 takes 5 with it, and the later lookup of 5 finds nothing and is
// passed over.
void DeleteIds(const std::vector<int32_t>& ids) {
    for (int32_t id : ids)
        if (CPhysicsJoint* record = PhysicsJoint_Find(id)) PhysicsJoint_Delete(record);
}

}  // namespace

CPhysicsJoint* CPhysicsWorld::AddJoint(const b2JointDef& definition, PhysicsJointKind kind, const char* function) {
    // The engine stops the program on a joint of one body to itself.
    if (definition.bodyA == definition.bodyB) {
        Error_Report("%s: the two instances share one physics body", function);
        return nullptr;
    }
    // Asked before the engine joint exists, so that none is made that could not be given an id.
    if (!PhysicsJoint_IdsLeft(function)) return nullptr;
    // The engine does not wake bodies for a new joint; two sleeping ones would ignore it until
    // something else woke them.
    definition.bodyA->SetAwake(true);
    definition.bodyB->SetAwake(true);
    return PhysicsJoint_Add(this, world_.CreateJoint(&definition), kind);
}

int32_t CPhysicsWorld::CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2,
                                           float y2, bool collide) {
    constexpr const char* kFunction = "physics_joint_distance_create";
    // Scaling comes before the finite test, so a product that overflows is refused as well as a
    // bad argument.
    const b2Vec2 anchor1(x1 * scale_, y1 * scale_), anchor2(x2 * scale_, y2 * scale_);
    if (!Physics_Finite(kFunction, {anchor1.x, anchor1.y, anchor2.x, anchor2.y})) return -1;
    b2DistanceJointDef definition;
    // Initialize takes the length from the anchors: (0, 0) and (30, 40) in pixels at scale 0.1
    // become (0, 0) and (3, 4), a length of 5 m.
    definition.Initialize(a->body, b->body, anchor1, anchor2);
    definition.collideConnected = collide;
    CPhysicsJoint* record = AddJoint(definition, PhysicsJointKind::Distance, kFunction);
    // The spring is set on the record, so it has to wait until AddJoint has succeeded. Frequency
    // and damping of 0 keep the length rigid.
    if (record) record->SetSpring(0, 0);
    return IdOf(record);
}

int32_t CPhysicsWorld::CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                                       float maxLength, bool collide) {
    constexpr const char* kFunction = "physics_joint_rope_create";
    const b2Vec2 anchor1(x1 * scale_, y1 * scale_), anchor2(x2 * scale_, y2 * scale_);
    const float length = maxLength * scale_;
    if (!Physics_Finite(kFunction, {anchor1.x, anchor1.y, anchor2.x, anchor2.y, length})) return -1;
    // No spring, and limits from the slop to the length: slack below it, taut at it.
    b2DistanceJointDef definition;
    // Filled by hand, because Initialize would take the length from the distance between the
    // anchors and not from maxLength. The anchors are stored in each body's own frame so that they
    // turn with it.
    definition.bodyA = a->body;
    definition.bodyB = b->body;
    definition.localAnchorA = a->body->GetLocalPoint(anchor1);
    definition.localAnchorB = b->body->GetLocalPoint(anchor2);
    definition.length = length;
    definition.minLength = b2_linearSlop;
    definition.maxLength = length;
    definition.collideConnected = collide;
    return IdOf(AddJoint(definition, PhysicsJointKind::Rope, kFunction));
}

int32_t CPhysicsWorld::CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lowerAngle,
                                           float upperAngle, bool limit, float maxMotorTorque, float motorSpeed,
                                           bool motor, bool collide) {
    constexpr const char* kFunction = "physics_joint_revolute_create";
    // Only the anchor is a length; angles, torque and speed reach the engine as given.
    const b2Vec2 anchor(x * scale_, y * scale_);
    if (!Physics_Finite(kFunction, {anchor.x, anchor.y, lowerAngle, upperAngle, maxMotorTorque, motorSpeed}))
        return -1;
    // The engine stops the program on such limits, even switched off.
    if (!Physics_Accepts(PhysicsRefusal::LimitsReversed, kFunction, "the angle limits", {lowerAngle, upperAngle}))
        return -1;
    b2RevoluteJointDef definition;
    // The pose at this moment becomes angle 0 of the joint, so the limits count from it: bodies at
    // 0.5 and 0.8 radians give a reference of 0.3.
    definition.Initialize(a->body, b->body, anchor);
    definition.lowerAngle = lowerAngle;
    definition.upperAngle = upperAngle;
    definition.enableLimit = limit;
    definition.maxMotorTorque = maxMotorTorque;
    definition.motorSpeed = motorSpeed;
    definition.enableMotor = motor;
    definition.collideConnected = collide;
    return IdOf(AddJoint(definition, PhysicsJointKind::Revolute, kFunction));
}

int32_t CPhysicsWorld::CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                            float axisY, float lowerTranslation, float upperTranslation, bool limit,
                                            float maxMotorForce, float motorSpeed, bool motor, bool collide) {
    constexpr const char* kFunction = "physics_joint_prismatic_create";
    const b2Vec2 anchor(x * scale_, y * scale_);
    // Translations are lengths and are scaled: -50 to 100 pixels at scale 0.1 is -5 to 10 m. The
    // scale is above 0, so the limits keep their order. Motor force and speed are not converted.
    const float lower = lowerTranslation * scale_, upper = upperTranslation * scale_;
    if (!Physics_Finite(kFunction, {anchor.x, anchor.y, axisX, axisY, lower, upper, maxMotorForce, motorSpeed}))
        return -1;
    // The engine stops the program on such limits, even switched off.
    if (!Physics_Accepts(PhysicsRefusal::LimitsReversed, kFunction, "the translation limits", {lower, upper}))
        return -1;
    b2PrismaticJointDef definition;
    // The axis gives only a direction, so it is not scaled. Translation 0 is where the bodies
    // stand now.
    definition.Initialize(a->body, b->body, anchor, b2Vec2(axisX, axisY));
    definition.lowerTranslation = lower;
    definition.upperTranslation = upper;
    definition.enableLimit = limit;
    definition.maxMotorForce = maxMotorForce;
    definition.motorSpeed = motorSpeed;
    definition.enableMotor = motor;
    definition.collideConnected = collide;
    return IdOf(AddJoint(definition, PhysicsJointKind::Prismatic, kFunction));
}

int32_t CPhysicsWorld::CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float groundX1, float groundY1,
                                         float groundX2, float groundY2, float localX1, float localY1, float localX2,
                                         float localY2, float ratio, bool collide) {
    constexpr const char* kFunction = "physics_joint_pulley_create";
    // The ground anchors come in pixels and are scaled; the local ones are in metres already and
    // must not be.
    const b2Vec2 ground1(groundX1 * scale_, groundY1 * scale_), ground2(groundX2 * scale_, groundY2 * scale_);
    if (!Physics_Finite(kFunction, {ground1.x, ground1.y, ground2.x, ground2.y, localX1, localY1, localX2, localY2,
                                    ratio}))
        return -1;
    // The engine stops the program on a ratio it cannot divide by, and a negative one has no pulley.
    if (!Physics_Accepts(PhysicsRefusal::RatioTooSmall, kFunction, "the ratio", {ratio})) return -1;
    b2PulleyJointDef definition;
    // Initialize wants world anchors, hence GetWorldPoint, and measures both rope lengths from
    // them. The joint then holds length 1 + ratio * length 2: with lengths 3 and 4 and ratio 2 the
    // sum is 11, so when the first side grows to 5 the second shrinks to 3.
    definition.Initialize(a->body, b->body, ground1, ground2, a->body->GetWorldPoint(b2Vec2(localX1, localY1)),
                          b->body->GetWorldPoint(b2Vec2(localX2, localY2)), ratio);
    definition.collideConnected = collide;
    return IdOf(AddJoint(definition, PhysicsJointKind::Pulley, kFunction));
}

int32_t CPhysicsWorld::CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, int32_t joint1, int32_t joint2,
                                       float ratio) {
    constexpr const char* kFunction = "physics_joint_gear_create";
    const CPhysicsJoint* first = PhysicsJoint_Find(joint1);
    const CPhysicsJoint* second = PhysicsJoint_Find(joint2);
    // The joint table serves more than one world, so a joint of another world is refused here.
    // These refusals return -1 without a report.
    for (const CPhysicsJoint* geared : {first, second}) {
        if (!geared || geared->world != this) return -1;
        if (geared->kind != PhysicsJointKind::Revolute && geared->kind != PhysicsJointKind::Prismatic) return -1;
    }
    if (!Physics_Finite(kFunction, {ratio})) return -1;
    // The gear turns the second body of each joint; the engine stops the program when one of them
    // is not dynamic.
    if (first->joint->GetBodyB()->GetType() != b2_dynamicBody ||
        second->joint->GetBodyB()->GetType() != b2_dynamicBody) {
        Error_Report("%s: the second body of each joint must be dynamic", kFunction);
        return -1;
    }
    b2GearJointDef definition;
    // The two bodies serve AddJoint's test for a shared body and its waking.
    definition.bodyA = a->body;
    definition.bodyB = b->body;
    // The engine gear keeps pointers to both joints, so it must be deleted no later than either of
    // them.
    definition.joint1 = first->joint;
    definition.joint2 = second->joint;
    // The gear keeps coordinate 1 + ratio * coordinate 2 constant: at ratio 2, half a radian on
    // the second joint turns the first by one radian the other way.
    definition.ratio = ratio;
    return IdOf(AddJoint(definition, PhysicsJointKind::Gear, kFunction));
}

int32_t CPhysicsWorld::CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float referenceAngle,
                                       float frequency, float dampingRatio, bool collide) {
    constexpr const char* kFunction = "physics_joint_weld_create";
    const b2Vec2 anchor(x * scale_, y * scale_);
    if (!Physics_Finite(kFunction, {anchor.x, anchor.y, referenceAngle, frequency, dampingRatio})) return -1;
    b2WeldJointDef definition;
    definition.Initialize(a->body, b->body, anchor);
    // Must follow Initialize, which writes the bodies' present angle difference into this field.
    // Degrees change sign as in WriteBack, since the engine turns the opposite way: 90 becomes
    // about -1.571 radians.
    definition.referenceAngle = -Physics_Radians(referenceAngle);
    definition.collideConnected = collide;
    CPhysicsJoint* record = AddJoint(definition, PhysicsJointKind::Weld, kFunction);
    if (record) record->SetSpring(frequency, dampingRatio);
    return IdOf(record);
}

int32_t CPhysicsWorld::CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                        float axisY, bool motor, float maxMotorTorque, float motorSpeed,
                                        float frequency, float dampingRatio, bool collide) {
    constexpr const char* kFunction = "physics_joint_wheel_create";
    const b2Vec2 anchor(x * scale_, y * scale_);
    if (!Physics_Finite(kFunction, {anchor.x, anchor.y, axisX, axisY, maxMotorTorque, motorSpeed, frequency,
                                    dampingRatio}))
        return -1;
    b2WheelJointDef definition;
    // The axis is a direction in the world at this moment and is not scaled; the engine then
    // carries it along with the first body.
    definition.Initialize(a->body, b->body, anchor, b2Vec2(axisX, axisY));
    definition.enableMotor = motor;
    definition.maxMotorTorque = maxMotorTorque;
    definition.motorSpeed = motorSpeed;
    definition.collideConnected = collide;
    CPhysicsJoint* record = AddJoint(definition, PhysicsJointKind::Wheel, kFunction);
    // Frequency and damping go to the record and not into the definition, because stiffness
    // depends on the bodies' masses and is worked out again for each step.
    if (record) record->SetSpring(frequency, dampingRatio);
    return IdOf(record);
}

int32_t CPhysicsWorld::CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float maxForce,
                                           float maxTorque, bool collide) {
    constexpr const char* kFunction = "physics_joint_friction_create";
    // Only the anchor is converted; the maximum force and torque are in engine units.
    const b2Vec2 anchor(x * scale_, y * scale_);
    if (!Physics_Finite(kFunction, {anchor.x, anchor.y, maxForce, maxTorque})) return -1;
    // A negative maximum pushes instead of holding, and the engine stops the program when one is
    // written later.
    if (!Physics_Accepts(PhysicsRefusal::Negative, kFunction, "the maximum force and torque", {maxForce, maxTorque}))
        return -1;
    b2FrictionJointDef definition;
    definition.Initialize(a->body, b->body, anchor);
    definition.maxForce = maxForce;
    definition.maxTorque = maxTorque;
    definition.collideConnected = collide;
    return IdOf(AddJoint(definition, PhysicsJointKind::Friction, kFunction));
}

bool CPhysicsWorld::DeleteJoint(int32_t id) {
    CPhysicsJoint* record = PhysicsJoint_Find(id);
    // An id already deleted, alone or along with another joint, ends here, so deleting twice does
    // no harm.
    if (!record) return false;
    PhysicsJoint_Delete(record);
    return true;
}

// Ids are gathered before anything is deleted, because a deletion unlinks edges from the very list
// being walked.
void CPhysicsWorld::DeleteJointsOf(b2Body* body) {
    std::vector<int32_t> ids;
    for (const b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) AddId(ids, edge->joint);
    DeleteIds(ids);
}

// Walks the engine's joint list, so it has to run while world_ still exists; the destructor calls
// it from its own body for that.
void CPhysicsWorld::DeleteAllJoints() {
    std::vector<int32_t> ids;
    for (const b2Joint* joint = world_.GetJointList(); joint; joint = joint->GetNext()) AddId(ids, joint);
    DeleteIds(ids);
}

// Step calls this once a frame, before the engine's sub-steps. The stiffness that gives a certain
// frequency grows with mass: a body that has become twice as heavy needs twice the stiffness to
// swing at the same rate.
void CPhysicsWorld::RefreshJointStiffness() {
    for (b2Joint* joint = world_.GetJointList(); joint; joint = joint->GetNext())
        if (CPhysicsJoint* record = PhysicsJoint_FindByEngineJoint(joint)) record->ApplyStiffness();
}

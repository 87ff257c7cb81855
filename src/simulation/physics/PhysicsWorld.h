#pragma once

#include "simulation/physics/PhysicsContacts.h"
#include "simulation/physics/PhysicsDebugRender.h"
#include "simulation/physics/PhysicsJoint.h"

#include <box2d/b2_world.h>

#include <cstdint>
#include <vector>

class CInstance;
class CPhysicsFixture;
struct b2JointDef;
class CPhysicsObject;

// Meets fixtures by the runner's 32-bit filters; fixtures made without one meet by the engine's.
class CPhysicsContactFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};

// One of the world's 32 collision categories: the object that owns it, its bit, and the bits of
// the categories it collides with.
struct PhysicsCategory {
    int32_t object = -1;
    uint32_t bit = 0;
    uint32_t mask = 0;
};

// A room's physics world: the engine world, and what the room needs around it to convert between
// room pixels and the engine's metres, to step it with the frames and to raise the collision
// events of its contacts.
class CPhysicsWorld {
public:
    // Scale: world metres per room pixel. Update speed: engine steps per second.
    CPhysicsWorld(float scale, int32_t updateSpeed);
    // Every instance whose body lives here loses its physics object.
    ~CPhysicsWorld();
    // A new world with the source's scale, update speed, iterations and gravity, and no bodies.
    static CPhysicsWorld* CopyFrom(const CPhysicsWorld& source);
    // A room's world; null, with a report, for a scale that is not a finite number above 0.
    static CPhysicsWorld* Create(float scale, int32_t updateSpeed, float gravityX, float gravityY);
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    // Engine units per second squared, unconverted; false, with a report, for a value that is not
    // a finite number.
    bool SetGravity(float x, float y);
    // While paused a step only moves the bodies of instances that follow paths.
    void SetPaused(bool paused) { paused_ = paused; }

    // One frame of the room at fps frames per second: bodies that follow paths move, the engine
    // steps as often as the update speed asks, instances take their bodies' places and every
    // touching pair raises its collision events. pathFollowers: some instance has a path.
    void Step(int32_t fps, bool pathFollowers);

    // Binds the definition to the instance at an offset in room pixels: the instance's body is
    // made on the first binding. Keep-offset keeps the instance off the body's origin by the
    // offset (the instance's own shape); otherwise the shape moves by it. The bound-fixture id, or
    // -1 with a report.
    int32_t BindFixture(CPhysicsFixture& definition, CInstance* instance, float ox, float oy, bool keepOffset);
    // The category entry of the object's collision events, -1 for an object without any.
    int32_t AssignCollisionCategory(int32_t objectIndex);
    // Whether the instance's shapes, placed at (x, y) metres turned by the angle in radians, overlap
    // the other instance's shapes where they are.
    bool TestOverlap(CInstance* instance, float x, float y, float angle, CInstance* other);

    // Draws what the flags ask for in the current draw state: 1 shapes, 2 joints, 4 centres of
    // mass, 8 bounding boxes, 64 contact pairs (which the engine no longer draws).
    void DrawDebug(uint32_t flags);

    // Joints between the bodies of two physics objects, A the first's and B the second's, from the
    // values scripts give, in their order: positions and lengths in room pixels, angles where said.
    // The new joint's id; -1, with a report naming the script function, for values the engine
    // cannot take or two objects of one body.
    int32_t CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                                bool collide);
    // Slack below the maximum length, taut at it.
    int32_t CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                            float maxLength, bool collide);
    // Angle limits in radians.
    int32_t CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lowerAngle,
                                float upperAngle, bool limit, float maxMotorTorque, float motorSpeed, bool motor,
                                bool collide);
    // The axis is a world direction.
    int32_t CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                                 float lowerTranslation, float upperTranslation, bool limit, float maxMotorForce,
                                 float motorSpeed, bool motor, bool collide);
    // Local anchors in metres from each body's origin, turned with the body.
    int32_t CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float groundX1, float groundY1, float groundX2,
                              float groundY2, float localX1, float localY1, float localX2, float localY2, float ratio,
                              bool collide);
    // Ties two revolute or prismatic joints by their ids; -1 for joints of other kinds.
    int32_t CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, int32_t joint1, int32_t joint2, float ratio);
    // Reference angle in degrees.
    int32_t CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float referenceAngle,
                            float frequency, float dampingRatio, bool collide);
    int32_t CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                             bool motor, float maxMotorTorque, float motorSpeed, float frequency, float dampingRatio,
                             bool collide);
    int32_t CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float maxForce,
                                float maxTorque, bool collide);
    // Makes the engine joint of the filled definition, after waking both bodies, and enters it in
    // the joint table; null, with a report naming the function, when it cannot be made.
    CPhysicsJoint* AddJoint(const b2JointDef& definition, PhysicsJointKind kind, const char* function);
    // False for an id not in the joint table.
    bool DeleteJoint(int32_t id);

    // Destroys the object's body and its joints; the object itself stays with its instance.
    void DestroyBody(CPhysicsObject* object);
    // Called before an engine fixture is destroyed: the contacts of the frame forget it.
    void ForgetFixture(const b2Fixture* fixture) { contacts_.ForgetFixture(fixture); }
    // The contact listener's entry: the engine touched this pair.
    void AddContact(b2Contact* contact) { contacts_.Add(contact); }

    b2World& Engine() { return world_; }
    float Scale() const { return scale_; }
    int32_t UpdateSpeed() const { return updateSpeed_; }

    // The contact whose collision events are running: how many of its points involve the
    // instance, and point n in room pixels or the contact's unit normal. Outside such an event the
    // count is 0 and there is no point.
    int32_t GetCollisionPointCount(const CInstance* instance) const;
    bool GetCollisionPoint(const CInstance* instance, int32_t n, float* x, float* y) const;
    bool GetCollisionNormal(const CInstance* instance, int32_t n, float* x, float* y) const;

private:
    // The dispatched contact's manifold holding point n, and n's place in it; -1 when the
    // instance takes no part in the contact or there is no point n.
    int32_t FindPoint(const CInstance* instance, int32_t n, int32_t* pointInManifold) const;
    void MovePathFollowers();
    void KeepPreviousPositions();
    void WriteBack();
    void RaiseCollisionEvents();
    void RefreshFilters();
    // Deletes the joints through the joint table, each with the gear joints that hold it.
    void DeleteJointsOf(b2Body* body);
    void DeleteAllJoints();
    // Springs take the bodies' masses of the coming step.
    void RefreshJointStiffness();

    CPhysicsContactStack contacts_;
    const PhysicsContactRecord* currentContact_ = nullptr;
    b2World world_;
    CRunnerContactListener listener_{*this};
    CPhysicsContactFilter filter_;
    CPhysicsDebugRender debugRender_{scale_};
    PhysicsCategory categories_[32];
    int32_t updateSpeed_;      // engine steps per second
    int32_t iterations_ = 10;  // velocity and position iterations of each engine step
    float scale_;
    bool paused_ = false;
};

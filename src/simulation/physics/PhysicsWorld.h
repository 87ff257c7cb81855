#pragma once

#include "simulation/physics/PhysicsContacts.h"
#include "simulation/physics/PhysicsDebugRender.h"
#include "simulation/physics/PhysicsJoint.h"
#include "simulation/physics/PhysicsParticleSystem.h"

#include <box2d/b2_world.h>

#include <cstdint>
#include <memory>
#include <vector>

class b2Shape;
class CInstance;
class IBuffer;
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

// What a particle group's reading gives, each in script units.
enum class PhysicsGroupReading {
    Count,
    Mass,
    Inertia,
    CentreX,
    CentreY,
    VelocityX,
    VelocityY,
    AngularVelocity,  // degrees per second
    X,
    Y,
    Angle,  // degrees, with the engine's sign
};

// The values a particle's data holds, by bit of the fields word, in the order they are written.
inline constexpr uint32_t PHYSICS_PARTICLE_DATA_FLAGS = 1;
inline constexpr uint32_t PHYSICS_PARTICLE_DATA_POSITION = 2;
inline constexpr uint32_t PHYSICS_PARTICLE_DATA_VELOCITY = 4;
inline constexpr uint32_t PHYSICS_PARTICLE_DATA_COLOUR = 8;
inline constexpr uint32_t PHYSICS_PARTICLE_DATA_CATEGORY = 16;

// The slots a full group table of n slots grows to: half as many again, at least one.
inline int32_t Physics_GrownGroupSlots(int32_t n) { return (3 * n + 3) / 2; }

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
    // Whether the scale can convert lengths both ways: a finite number above 0; reported otherwise.
    static bool ValidScale(float scale);
    // A new scale for the lengths that come and go from now on; false, with a report, for one that
    // is not valid.
    bool SetScale(float scale);
    void SetUpdateSpeed(int32_t updateSpeed) { updateSpeed_ = updateSpeed; }
    void SetIterations(int32_t iterations) { iterations_ = iterations; }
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

    // Particles, in room pixels and script colours (0xBBGGRR, alpha 0..1). A category is the
    // number that drawing, reading and flag setting pick particles by, 0 meaning every one.
    // The new particle's index; -1 at the maximum count, or with a report for values that are not
    // finite numbers.
    int32_t CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour, float alpha,
                           int32_t category);
    // Marks the particle, which the next step removes; an index out of range is ignored.
    void DeleteParticle(int32_t index);
    // Each marks the particles inside the region and returns how many it marked. The polygon
    // takes at most its first 8 points; one that holds no area is reported and marks nothing.
    int32_t DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight);
    int32_t DeleteParticlesInCircle(float x, float y, float radius);
    int32_t DeleteParticlesInPolygon(const std::vector<b2Vec2>& points);
    void SetParticleFlags(int32_t index, uint32_t flags);
    void SetParticleCategoryFlags(int32_t category, uint32_t flags);
    int32_t GetParticleCount() const { return particles_.Count(); }
    int32_t GetParticleMaxCount() const { return particles_.maxCount; }
    float GetParticleRadius() const { return particles_.radius * (1.0f / scale_); }
    float GetParticleDensity() const { return particles_.density; }
    float GetParticleDamping() const { return particles_.damping; }
    float GetParticleGravityScale() const { return particles_.gravityScale; }
    // Each refuses, with a report, a value the solver cannot use: a maximum count below 0, a
    // radius that is not above 0, a density or damping below 0, anything not a finite number.
    bool SetParticleMaxCount(int32_t count);
    bool SetParticleRadius(float radius);
    bool SetParticleDensity(float density);
    bool SetParticleDamping(float damping);
    bool SetParticleGravityScale(float scale);

    // Particle groups are built in three stages: the parameters (angle in degrees as an instance
    // turns, angular velocity in degrees per second), one shape (the last one set counts) and the
    // end, which makes the group and returns its slot. Parameters and shape stay for the next.
    void BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx, float vy,
                            float angularVelocity, int32_t colour, float alpha, float strength, int32_t category);
    void SetParticleGroupCircle(float radius);
    // A half size of exactly 0 is one pixel.
    void SetParticleGroupBox(float halfWidth, float halfHeight);
    // An empty polygon that takes up to 8 points.
    void SetParticleGroupPolygon();
    void AddParticleGroupPoint(float x, float y);
    // -1, with a report, without a shape or with a polygon that holds no area.
    int32_t EndParticleGroup();
    // B's particles join A's group and slot B is emptied; nothing unless both slots hold groups
    // and they differ.
    void JoinParticleGroups(int32_t slotA, int32_t slotB);
    // The group's particles go at the next step; the slot is emptied at once.
    void DeleteParticleGroup(int32_t slot);
    void SetGroupFlags(int32_t slot, uint32_t flags);
    // 0 for an empty or invalid slot.
    uint32_t GetGroupFlags(int32_t slot) const;
    float GetParticleGroupReading(int32_t slot, PhysicsGroupReading reading) const;
    // The group in the slot; null for an empty or invalid slot.
    const PhysicsParticleGroup* GetParticleGroup(int32_t slot) const;
    int32_t ParticleGroupSlotCount() const { return int32_t(groupSlots_.size()); }

    // Draws each particle whose flag word is 0 or shares a bit with the type mask, of the category
    // (0: any), as the sprite's frame: in the particle's colour, or scaled, turned (radians) and in
    // one colour and alpha.
    void DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame);
    void DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame, float xScale,
                          float yScale, float angle, int32_t colour, float alpha);
    // Writes the fields of particles first .. end - 1 into the buffer from its position, which it
    // leaves where it was; nothing for a range outside the particles.
    void GetParticleData(IBuffer& buffer, uint32_t fields, int32_t first, int32_t end) const;
    CPhysicsParticleSystem& Particles() { return particles_; }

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

    void DrawParticleQuads(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame, float xScale,
                           float yScale, float angle, const uint32_t* colour);
    // Replaces the group definition's shape.
    void SetGroupShape(std::unique_ptr<b2Shape> shape);
    PhysicsParticleGroup* GroupInSlot(int32_t slot) const;
    int32_t DeleteParticlesIn(const b2Shape& shape);

    CPhysicsContactStack contacts_;
    const PhysicsContactRecord* currentContact_ = nullptr;
    b2World world_;
    // The group under construction: its parameters, its shape and, for a polygon, the points.
    PhysicsParticleGroupDef groupDefinition_;
    std::unique_ptr<b2Shape> groupShape_;
    std::vector<b2Vec2> groupPoints_;
    bool groupPolygon_ = false;
    // Groups by slot; an empty slot is null and is taken again by the next group.
    std::vector<PhysicsParticleGroup*> groupSlots_;
    CPhysicsParticleSystem particles_;
    CRunnerContactListener listener_{*this};
    CPhysicsContactFilter filter_;
    CPhysicsDebugRender debugRender_{scale_};
    PhysicsCategory categories_[32];
    int32_t updateSpeed_;      // engine steps per second
    int32_t iterations_ = 10;  // velocity and position iterations of each engine step
    float scale_;
    bool paused_ = false;
};

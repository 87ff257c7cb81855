#pragma once

#include <box2d/b2_collision.h>
#include <box2d/b2_math.h>

#include <cstdint>
#include <memory>
#include <vector>

class b2Fixture;
class b2Shape;
class b2World;

// Particle flag bits, in the engine's layout; the others are kept and read back without effect.
// A particle of none of them is water: it presses on its neighbours and so flows and levels out.
inline constexpr uint32_t PHYSICS_PARTICLE_ZOMBIE = 1u << 1;   // removed at the next step
inline constexpr uint32_t PHYSICS_PARTICLE_WALL = 1u << 2;     // never moves; others are pushed off it
inline constexpr uint32_t PHYSICS_PARTICLE_SPRING = 1u << 3;   // held to its group neighbours' distances
inline constexpr uint32_t PHYSICS_PARTICLE_ELASTIC = 1u << 4;  // pulled back to its group's shape
inline constexpr uint32_t PHYSICS_PARTICLE_VISCOUS = 1u << 5;  // takes on its neighbours' velocity
inline constexpr uint32_t PHYSICS_PARTICLE_POWDER = 1u << 6;   // no pressure; rubs on what it touches
inline constexpr uint32_t PHYSICS_PARTICLE_TENSILE = 1u << 7;  // drawn to near neighbours of its kind
inline constexpr uint32_t PHYSICS_PARTICLE_COLOUR_MIXING = 1u << 8;  // colours blend with such neighbours
inline constexpr uint32_t PHYSICS_PARTICLE_BARRIER = 1u << 10;  // no other particle passes between two
inline constexpr uint32_t PHYSICS_PARTICLE_STATIC_PRESSURE = 1u << 11;  // holds its spacing under load
// Friction of powder on powder. With the grains' interlocking a poured pile stands at about 45 to
// 50 degrees (frictionless grains at about 25). Against a fixture it mixes with the fixture's
// friction as the engine mixes two fixtures'.
inline constexpr float PHYSICS_POWDER_FRICTION = 0.6f;
// Group flag bits: the others are kept and read back without effect.
inline constexpr uint32_t PHYSICS_GROUP_RIGID = 1u << 1;  // the members move as one body

// A particle's colour bytes.
struct PhysicsParticleColour {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// What a new particle starts with; lengths in metres.
struct PhysicsParticleDef {
    uint32_t flags = 0;
    b2Vec2 position{0, 0};
    b2Vec2 velocity{0, 0};
    PhysicsParticleColour colour;
    int32_t category = 0;
};

// A group of particles: a run of consecutive indices [first, last) that its members keep through
// every removal and join, and the group's transform. A rigid group's transform follows its
// members; any other keeps the one it was made with.
struct PhysicsParticleGroup {
    int32_t first = 0, last = 0;
    uint32_t flags = 0;     // group flags
    b2Vec2 position{0, 0};  // metres
    float angle = 0;        // radians
    float strength = 1;     // scales how hard springs and elastic members hold their places
    int32_t Count() const { return last - first; }
};

// What a group is made from: the shape is filled on a square grid one particle diameter wide,
// placed at the position and turned by the angle; every particle takes the flags, colour, category
// and the velocity of its place (linear plus angular × arm).
struct PhysicsParticleGroupDef {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0, 0};
    float angle = 0;
    b2Vec2 linearVelocity{0, 0};
    float angularVelocity = 0;
    PhysicsParticleColour colour;
    float strength = 1;  // of the group's springs and elastic shape, 1 the usual
    int32_t category = 0;
};

// Mass-weighted readings of a group.
struct PhysicsParticleGroupState {
    float mass = 0;
    float inertia = 0;  // about the centre
    b2Vec2 centre{0, 0};
    b2Vec2 velocity{0, 0};
    float angularVelocity = 0;  // angular momentum / inertia; 0 without inertia
};

// A world's particles, kept in arrays by index, and their groups. The solver is the runner's own:
// each step (after the engine's, with its time step) removes the particles marked as zombies,
// moves the rest under gravity with damping, applies what their flags ask of the pairs within
// reach (pressure, viscosity, cohesion, colour), of their springs and of elastic groups' shapes,
// pushes apart pairs closer than one diameter, stops particles at barriers and at the world's
// fixtures, and gives dynamic bodies the momentum that the particles lose against them.
class CPhysicsParticleSystem {
public:
    // One child of a fixture that some particle's move may reach.
    struct FixtureChild {
        b2Fixture* fixture;
        int32_t child;
        b2AABB box;
    };

    CPhysicsParticleSystem();
    ~CPhysicsParticleSystem();
    CPhysicsParticleSystem(const CPhysicsParticleSystem&) = delete;
    CPhysicsParticleSystem& operator=(const CPhysicsParticleSystem&) = delete;

    // The new particle's index; -1 at the maximum count.
    int32_t CreateParticle(const PhysicsParticleDef& definition);
    // Null when the grid over the shape would hold more points than any group may have; a group at
    // the maximum count takes as many particles as fit.
    PhysicsParticleGroup* CreateGroup(const PhysicsParticleGroupDef& definition, const b2Shape& shape);
    // Marks every particle that the shape, placed by the transform, holds; the count marked.
    int32_t DestroyParticlesInShape(const b2Shape& shape, const b2Transform& transform);
    // Marks the group's particles and forgets the group at once; they leave at the next step.
    void DestroyGroup(PhysicsParticleGroup* group);
    // Moves b's particles next to a's, gives them to a and forgets b. a and b differ.
    void JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b);
    // Takes effect at once: a group turned rigid holds its members where they are.
    void SetGroupFlags(PhysicsParticleGroup* group, uint32_t flags);
    PhysicsParticleGroupState GroupState(const PhysicsParticleGroup& group) const;

    // One step of dt seconds under the gravity, against the fixtures of the engine world: the
    // passes below in order.
    void Step(b2World& world, float dt);
    // The passes of a step, public so that their costs can be measured apart.
    void RemoveZombies();
    void Move(b2Vec2 gravity, float dt);
    // Finds the pairs closer than the reach (one and a half diameters), from a grid of cells one
    // reach wide.
    void FindPairs();
    void ApplyPairBehaviours(float dt);
    void HoldSprings();
    void HoldElasticShapes();
    void KeepSpacing();
    void StopAtBarriers();
    void CollideWithFixtures(b2World& world, float dt);
    void KeepToMoves(float dt);
    // Rigid groups move as bodies with their members' momentum, then take the place and turn
    // that best fit their members after the pushes.
    void MoveRigidGroups(float dt);
    void FitRigidGroups();

    int32_t Count() const { return int32_t(positions_.size()); }
    const b2Vec2* Positions() const { return positions_.data(); }
    const b2Vec2* Velocities() const { return velocities_.data(); }
    const PhysicsParticleColour* Colours() const { return colours_.data(); }
    const uint32_t* Flags() const { return flags_.data(); }
    const int32_t* Categories() const { return categories_.data(); }
    void SetFlags(int32_t index, uint32_t flags) { flags_[size_t(index)] = flags; }
    // Springs hold two particles at the distance they had when their group was made.
    struct Spring {
        int32_t a, b;
        float length;
    };
    const std::vector<Spring>& Springs() const { return springs_; }
    // The group holding the particle; null for one of no group.
    const PhysicsParticleGroup* GroupOf(int32_t index) const { return groups_[size_t(index)]; }

    // Settings: a radius above 0 and a density and damping of 0 or more, all finite (the callers
    // check); a maximum count of 0 means no limit.
    float radius = 1;
    float density = 1;
    float damping = 1;
    float gravityScale = 1;
    int32_t maxCount = 0;

    // A particle's mass: density × diameter².
    float ParticleMass() const { return density * 4 * radius * radius; }

private:
    // Applies a function to every array kept by particle index, so that they move together.
    template <class Function>
    void ForEachArray(Function&& function) {
        function(positions_);
        function(velocities_);
        function(colours_);
        function(flags_);
        function(categories_);
        function(groups_);
        function(locals_);
    }
    bool Full() const;
    void Append(const PhysicsParticleDef& definition, PhysicsParticleGroup* group);
    void ForgetGroup(PhysicsParticleGroup* group);
    // Keeps each member's place in the group's frame, for a group that turns rigid.
    void HoldMembers(const PhysicsParticleGroup& group);
    bool InRigidGroup(int32_t index) const {
        const PhysicsParticleGroup* group = groups_[size_t(index)];
        return group && (group->flags & PHYSICS_GROUP_RIGID);
    }
    // Places the members of a rigid group in its frame and gives them the velocities of a body
    // moving at the velocity and turning at the angular velocity about the centre.
    void PlaceMembers(const PhysicsParticleGroup& group, b2Vec2 velocity, float angularVelocity, b2Vec2 centre);
    // Changes particle indices in the springs: to(old) is the new index, -1 for one removed.
    template <class Renumber>
    void RenumberSprings(Renumber&& to);
    // Makes springs between the spring particles of a new group within reach of each other.
    void MakeSprings(const PhysicsParticleGroup& group);
    // The place and turn of a group's members (least squares fit of their places in the group's
    // frame); false for a group of no spread.
    struct Fit {
        b2Vec2 centre, localCentre;
        float angle;
    };
    bool FitGroup(const PhysicsParticleGroup& group, Fit& fit) const;

    std::vector<b2Vec2> positions_, velocities_;
    std::vector<PhysicsParticleColour> colours_;
    std::vector<uint32_t> flags_;
    std::vector<int32_t> categories_;
    std::vector<PhysicsParticleGroup*> groups_;
    // A rigid group's member's place in its group's frame; unused for others.
    std::vector<b2Vec2> locals_;
    std::vector<std::unique_ptr<PhysicsParticleGroup>> ownedGroups_;

    // Scratch of the passes, kept between steps so that a steady pour allocates nothing.
    struct Pair {
        int32_t a, b;
        float weight;  // 1 on one spot, falling to 0 at the reach
        b2Vec2 normal;  // from a to b
    };
    std::vector<Pair> pairs_;
    std::vector<float> pressures_;
    std::vector<Spring> springs_;
    struct Barrier {
        b2Vec2 from, to;
    };
    std::vector<Barrier> barriers_;
    struct Cell {
        int32_t x, y;
    };
    // A particle as the pair search reads it, in bucket order.
    struct SortedParticle {
        b2Vec2 position;
        Cell cell;
        int32_t index;
    };
    std::vector<int32_t> cellOf_, cellStart_;
    std::vector<SortedParticle> sorted_;
    std::vector<b2Vec2> stepStart_;
    std::vector<int32_t> newIndex_;
    std::vector<FixtureChild> candidates_;
};

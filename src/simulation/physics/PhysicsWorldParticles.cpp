/*
 * Creates, deletes and tunes the particles of a physics world, builds particle groups and reports
 * both back to scripts. Lengths and velocities arrive in pixels, are multiplied by scale_ into
 * metres and are checked before particles_ changes; on the way out they are divided by scale_
 * again. A group takes several calls: BeginParticleGroup fills groupDefinition_, a shape setter
 * fills groupShape_, and EndParticleGroup makes the group from the two. Its index in groupSlots_
 * is the number by which later calls find it.
 */
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsPolygon.h"
#include "simulation/physics/PhysicsWorld.h"

#include "data/buffers/IBuffer.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>

namespace {

// Box2D's default limit on the vertices of one polygon. Points after the eighth are dropped
// without an error, both for deletion and for groups.
constexpr size_t kMostPolygonPoints = 8;

// A script alpha of 0..1 as a byte; out of range it is held at the ends.
uint8_t AlphaByte(float alpha) {
    const float byte = alpha * 255.0f;
    // NaN fails both comparisons and becomes 0, so the cast only meets values from 1 up to just
    // under 255, where it is well defined. It truncates: an alpha of 0.5 gives 127.5 and so 127.
    return byte >= 255.0f ? 255 : byte >= 1.0f ? uint8_t(byte) : 0;
}

// A script colour (0xBBGGRR) and alpha as a particle's bytes.
PhysicsParticleColour ColourBytes(int32_t colour, float alpha) {
    // Red is the lowest byte: 0xFF8000 splits into 0x00, 0x80 and 0xFF. Bits above the lower 24
    // are lost, since the alpha byte comes from its own argument.
    const auto word = uint32_t(colour);
    return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), AlphaByte(alpha)};
}

// The deletion shapes are built at their place in the world, already in metres, so they need a
// transform that moves nothing.
b2Transform Identity() {
    b2Transform transform;
    transform.SetIdentity();
    return transform;
}

}  // namespace

// Returns what the particle system gives as the new particle's index, or -1 when a scaled number
// is not finite. Alpha is left out of that check because AlphaByte copes with any float.
int32_t CPhysicsWorld::CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour,
                                      float alpha, int32_t category) {
    // Checked in metres: a finite pixel value may still overflow on the way.
    const float mx = x * scale_, my = y * scale_, mvx = vx * scale_, mvy = vy * scale_;
    if (!Physics_Finite("physics_particle_create", {mx, my, mvx, mvy})) return -1;
    PhysicsParticleDef definition;
    definition.flags = flags;
    definition.position.Set(mx, my);
    definition.velocity.Set(mvx, mvy);
    definition.colour = ColourBytes(colour, alpha);
    definition.category = category;
    return particles_.CreateParticle(definition);
}

// Only marks the particle, adding the zombie bit to the flags it already has. An index out of
// range is ignored.
void CPhysicsWorld::DeleteParticle(int32_t index) {
    if (index < 0 || index >= particles_.Count()) return;
    particles_.SetFlags(index, particles_.Flags()[index] | PHYSICS_PARTICLE_ZOMBIE);
}

// The shape must be in metres and world coordinates. The result is the particle system's own
// count, which the three region calls below pass on.
int32_t CPhysicsWorld::DeleteParticlesIn(const b2Shape& shape) {
    return particles_.DestroyParticlesInShape(shape, Identity());
}

// The position is the box's centre and the sizes are half extents, as SetAsBox takes them. Input
// that is refused deletes nothing and returns 0.
int32_t CPhysicsWorld::DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight) {
    if (!Physics_Finite("physics_particle_delete_region_box", {x * scale_, y * scale_, halfWidth * scale_,
                                                                halfHeight * scale_}))
        return 0;
    b2PolygonShape box;
    box.SetAsBox(halfWidth * scale_, halfHeight * scale_, b2Vec2(x * scale_, y * scale_), 0);
    return DeleteParticlesIn(box);
}

int32_t CPhysicsWorld::DeleteParticlesInCircle(float x, float y, float radius) {
    if (!Physics_Finite("physics_particle_delete_region_circle", {x * scale_, y * scale_, radius * scale_})) return 0;
    b2CircleShape circle;
    circle.m_p.Set(x * scale_, y * scale_);
    circle.m_radius = radius * scale_;
    return DeleteParticlesIn(circle);
}

int32_t CPhysicsWorld::DeleteParticlesInPolygon(const std::vector<b2Vec2>& points) {
    std::vector<b2Vec2> scaled;
    // Scaling comes first so that the check below judges the same metre values the polygon is
    // built from.
    for (size_t i = 0; i < points.size() && i < kMostPolygonPoints; i++) scaled.push_back(scale_ * points[i]);
    if (!Physics_AcceptsPoints(PhysicsRefusal::PolygonWithoutArea, "physics_particle_delete_region_poly",
                               "the polygon", scaled.data(), scaled.size()))
        return 0;
    b2PolygonShape polygon;
    Physics_SetPolygon(polygon, scaled.data(), int32_t(scaled.size()));
    return DeleteParticlesIn(polygon);
}

// Replaces the whole set of flags, where DeleteParticle adds to it; bits that should stay have to
// be passed in again.
void CPhysicsWorld::SetParticleFlags(int32_t index, uint32_t flags) {
    if (index >= 0 && index < particles_.Count()) particles_.SetFlags(index, flags);
}

// Category 0 stands for every particle here: 3 changes only the particles created with category 3,
// while 0 changes them all. The flags are replaced, not added.
void CPhysicsWorld::SetParticleCategoryFlags(int32_t category, uint32_t flags) {
    for (int32_t i = 0; i < particles_.Count(); i++)
        if (category == 0 || particles_.Categories()[i] == category) particles_.SetFlags(i, flags);
}

bool CPhysicsWorld::SetParticleMaxCount(int32_t count) {
    // The conversion to float may round a large count, which does no harm because only the sign
    // matters to this check; the integer itself is stored.
    if (!Physics_Accepts(PhysicsRefusal::Negative, "physics_particle_set_max_count", "the count (0 for no limit)",
                         {float(count)}))
        return false;
    particles_.maxCount = count;
    return true;
}

bool CPhysicsWorld::SetParticleRadius(float radius) {
    // The scaled radius is what gets checked, since a tiny positive pixel value can round to zero
    // in metres.
    const float metres = radius * scale_;
    if (!Physics_Accepts(PhysicsRefusal::NotPositive, "physics_particle_set_radius", "the radius", {metres}))
        return false;
    particles_.radius = metres;
    return true;
}

// Density is stored as given, without scale_, and zero is accepted. A refused value leaves the old
// one in force, as in the other setters here.
bool CPhysicsWorld::SetParticleDensity(float density) {
    if (!Physics_Accepts(PhysicsRefusal::Negative, "physics_particle_set_density", "the density", {density}))
        return false;
    particles_.density = density;
    return true;
}

bool CPhysicsWorld::SetParticleDamping(float damping) {
    if (!Physics_Accepts(PhysicsRefusal::Negative, "physics_particle_set_damping", "the damping", {damping}))
        return false;
    particles_.damping = damping;
    return true;
}

bool CPhysicsWorld::SetParticleGravityScale(float scale) {
    // Any finite factor will do: zero and negative values are accepted too.
    if (!Physics_Finite("physics_particle_set_gravity_scale", {scale})) return false;
    particles_.gravityScale = scale;
    return true;
}

// Starts the description of a group; no particle exists until EndParticleGroup. The shape is not
// touched, so one that was set earlier still stands and may be set before or after this call.
void CPhysicsWorld::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx,
                                       float vy, float angularVelocity, int32_t colour, float alpha, float strength,
                                       int32_t category) {
    const float mx = x * scale_, my = y * scale_, mvx = vx * scale_, mvy = vy * scale_;
    // Leaving before the first assignment keeps the previous definition whole instead of mixing
    // old and new fields.
    if (!Physics_Finite("physics_particle_group_begin", {mx, my, angle, mvx, mvy, angularVelocity, strength})) return;
    PhysicsParticleGroupDef& d = groupDefinition_;
    d.flags = flags;
    d.groupFlags = groupFlags;
    d.position.Set(mx, my);
    // The script's angle is in degrees and changes sign here: 90 becomes minus half pi. The
    // angular velocity below is converted without a change of sign.
    d.angle = -Physics_Radians(angle);
    d.linearVelocity.Set(mvx, mvy);
    d.angularVelocity = Physics_Radians(angularVelocity);
    d.colour = ColourBytes(colour, alpha);
    d.strength = strength;
    d.category = category;
}

// Takes ownership of the new shape and frees the one before. Clearing the points and the flag as
// well keeps corners collected for an earlier polygon from reaching a circle, a box or the next
// polygon.
void CPhysicsWorld::SetGroupShape(std::unique_ptr<b2Shape> shape) {
    groupShape_ = std::move(shape);
    groupPoints_.clear();
    groupPolygon_ = false;
}

// The circle's centre stays at Box2D's default of (0, 0), so the group's position alone places it.
// A negative radius counts by its size, and one that is not finite leaves the earlier shape in
// place.
void CPhysicsWorld::SetParticleGroupCircle(float radius) {
    if (!Physics_Finite("physics_particle_group_circle", {radius * scale_})) return;
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = std::fabs(radius * scale_);
    SetGroupShape(std::move(circle));
}

void CPhysicsWorld::SetParticleGroupBox(float halfWidth, float halfHeight) {
    // A half extent of zero becomes one pixel before scaling, as a box without area is no valid
    // polygon. Sizes of 0 and -20 give half extents of 1 and 20 pixels.
    const float w = (halfWidth == 0 ? 1 : halfWidth) * scale_, h = (halfHeight == 0 ? 1 : halfHeight) * scale_;
    if (!Physics_Finite("physics_particle_group_box", {w, h})) return;
    auto box = std::make_unique<b2PolygonShape>();
    box->SetAsBox(std::fabs(w), std::fabs(h));
    SetGroupShape(std::move(box));
}

// The polygon shape goes in empty; its corners gather in groupPoints_ and are set only in
// EndParticleGroup, when all of them are known.
void CPhysicsWorld::SetParticleGroupPolygon() {
    SetGroupShape(std::make_unique<b2PolygonShape>());
    // This has to follow SetGroupShape, which clears the flag.
    groupPolygon_ = true;
}

// Does nothing unless the current shape is a polygon. The values are not checked here but all
// together in EndParticleGroup.
void CPhysicsWorld::AddParticleGroupPoint(float x, float y) {
    if (groupPolygon_ && groupPoints_.size() < kMostPolygonPoints) groupPoints_.emplace_back(x * scale_, y * scale_);
}

// Returns the new group's slot, or -1 after a failure. The definition, shape and points are all
// kept, so a second call without new settings describes the same group again.
int32_t CPhysicsWorld::EndParticleGroup() {
    if (!groupShape_) {
        Error_Report("physics_particle_group_end: the group has no shape");
        return -1;
    }
    if (groupPolygon_) {
        if (!Physics_AcceptsPoints(PhysicsRefusal::PolygonWithoutArea, "physics_particle_group_end", "the polygon",
                                   groupPoints_.data(), groupPoints_.size()))
            return -1;
        // The cast holds because groupPolygon_ is set only right after a b2PolygonShape was
        // stored, and any other shape clears it.
        Physics_SetPolygon(static_cast<b2PolygonShape&>(*groupShape_), groupPoints_.data(),
                           int32_t(groupPoints_.size()));
    }
    PhysicsParticleGroup* group = particles_.CreateGroup(groupDefinition_, *groupShape_);
    if (!group) {
        Error_Report("physics_particle_group_end: the shape is too large for particles of this radius");
        return -1;
    }
    // The first slot emptied by a join or a deletion is used again. Slots are never moved or
    // removed here, so the numbers scripts hold for other groups stay valid.
    const auto empty = std::find(groupSlots_.begin(), groupSlots_.end(), nullptr);
    if (empty != groupSlots_.end()) {
        *empty = group;
        return int32_t(empty - groupSlots_.begin());
    }
    const size_t slot = groupSlots_.size();
    // The grown size has to be greater than the old one for the write below to stay in range. With
    // 4 slots in use the group goes to index 4, and the further new entries are null, free for
    // later groups.
    groupSlots_.resize(size_t(Physics_GrownGroupSlots(int32_t(slot))), nullptr);
    groupSlots_[slot] = group;
    return int32_t(slot);
}

// The one place where a script's slot number is checked. Null means a negative number, one past
// the end or an emptied slot, and callers treat the three alike.
PhysicsParticleGroup* CPhysicsWorld::GroupInSlot(int32_t slot) const {
    return slot >= 0 && size_t(slot) < groupSlots_.size() ? groupSlots_[size_t(slot)] : nullptr;
}

const PhysicsParticleGroup* CPhysicsWorld::GetParticleGroup(int32_t slot) const { return GroupInSlot(slot); }

void CPhysicsWorld::JoinParticleGroups(int32_t slotA, int32_t slotB) {
    PhysicsParticleGroup* a = GroupInSlot(slotA);
    PhysicsParticleGroup* b = GroupInSlot(slotB);
    // One slot twice would empty the slot and leave its particles in no slot for good.
    if (!a || !b || a == b) return;
    // Group b goes into a, so the order of the arguments decides which slot number survives. Slot
    // b is emptied at once and can be given to the next group.
    particles_.JoinGroups(a, b);
    groupSlots_[size_t(slotB)] = nullptr;
}

void CPhysicsWorld::DeleteParticleGroup(int32_t slot) {
    PhysicsParticleGroup* group = GroupInSlot(slot);
    if (!group) return;
    particles_.DestroyGroup(group);
    // Clearing the slot keeps later calls from reaching the destroyed group and frees the number
    // for reuse.
    groupSlots_[size_t(slot)] = nullptr;
}

void CPhysicsWorld::SetGroupFlags(int32_t slot, uint32_t flags) {
    if (PhysicsParticleGroup* group = GroupInSlot(slot)) particles_.SetGroupFlags(group, flags);
}

uint32_t CPhysicsWorld::GetGroupFlags(int32_t slot) const {
    const PhysicsParticleGroup* group = GroupInSlot(slot);
    // An empty slot reads as 0, the same as a group without flags.
    return group ? group->flags : 0;
}

float CPhysicsWorld::GetParticleGroupReading(int32_t slot, PhysicsGroupReading reading) const {
    const PhysicsParticleGroup* group = GroupInSlot(slot);
    if (!group) return 0;
    // The state is worked out for the whole group on each call, whichever reading is asked for.
    const PhysicsParticleGroupState state = particles_.GroupState(*group);
    // With a scale_ of 0.1, a centre at 2 metres reads as 20 pixels. Mass and inertia are returned
    // unconverted.
    const float toPixels = 1.0f / scale_;
    switch (reading) {
    case PhysicsGroupReading::Count:
        return float(group->Count());
    case PhysicsGroupReading::Mass:
        return state.mass;
    case PhysicsGroupReading::Inertia:
        return state.inertia;
    case PhysicsGroupReading::CentreX:
        return state.centre.x * toPixels;
    case PhysicsGroupReading::CentreY:
        return state.centre.y * toPixels;
    case PhysicsGroupReading::VelocityX:
        return state.velocity.x * toPixels;
    case PhysicsGroupReading::VelocityY:
        return state.velocity.y * toPixels;
    case PhysicsGroupReading::AngularVelocity:
        return Physics_Degrees(state.angularVelocity);
    case PhysicsGroupReading::X:
        return group->position.x * toPixels;
    case PhysicsGroupReading::Y:
        return group->position.y * toPixels;
    case PhysicsGroupReading::Angle:
        return Physics_Degrees(group->angle);
    }
    // Reached only by a reading outside the enumeration.
    return 0;
}

// Writes the particles from first up to, but not including, end. A bad range writes nothing, and
// so does any range when there are no particles. The fields asked for follow one another per
// particle in the fixed order below; all of them together are 28 bytes of data.
void CPhysicsWorld::GetParticleData(IBuffer& buffer, uint32_t fields, int32_t first, int32_t end) const {
    const int32_t count = particles_.Count();
    if (first < 0 || first >= count || end < first || end > count) return;
    const float toPixels = 1.0f / scale_;
    // Writing moves the buffer's position, so it is kept here and put back at the end: the caller
    // finds the buffer standing at the start of the data.
    const int32_t start = buffer.position;
    RValue value;
    Value_InitReal(&value, 0);
    // Every number passes through one reused value as a double, which holds any 32-bit integer
    // exactly, so flags and colours lose no bits.
    auto write = [&](int type, double number) {
        Value_SetReal(&value, number);
        buffer.Write(type, &value);
    };
    for (int32_t i = first; i < end; i++) {
        if (fields & PHYSICS_PARTICLE_DATA_FLAGS) write(buffer_u32, particles_.Flags()[i]);
        if (fields & PHYSICS_PARTICLE_DATA_POSITION) {
            write(buffer_f32, particles_.Positions()[i].x * toPixels);
            write(buffer_f32, particles_.Positions()[i].y * toPixels);
        }
        if (fields & PHYSICS_PARTICLE_DATA_VELOCITY) {
            write(buffer_f32, particles_.Velocities()[i].x * toPixels);
            write(buffer_f32, particles_.Velocities()[i].y * toPixels);
        }
        if (fields & PHYSICS_PARTICLE_DATA_COLOUR) {
            const PhysicsParticleColour& c = particles_.Colours()[i];
            // Packed as 0xAARRGGBB, unlike the 0xBBGGRR that scripts pass in: opaque red, 0x0000FF
            // on creation, comes out as 0xFFFF0000.
            write(buffer_u32, uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        }
        if (fields & PHYSICS_PARTICLE_DATA_CATEGORY) write(buffer_s32, particles_.Categories()[i]);
    }
    buffer.position = start;
}

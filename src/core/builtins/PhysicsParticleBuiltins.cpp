/*
 * Connects script functions for particles and particle groups to the current room's physics world.
 * A table row pairs a script name with a wrapper and an argument count; the wrapper finds the
 * world, reports its absence, and otherwise hands the world and the arguments to a small body.
 * That body picks its arguments by position, converts them and makes the world call. Action wraps
 * bodies that return nothing, while Reading stores the body's number as the script's result.
 * Particles, groups and their settings live in the world, not here.
 */
#include "core/builtins/PhysicsBuiltinSupport.h"
#include "data/buffers/BufferManager.h"
#include "data/structures/CDSList.h"
#include "data/structures/DSHandleTables.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Conversions.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

#include <cstdint>
#include <vector>

namespace {

// The current room's world; null, with a report that starts with the label, without one.
CPhysicsWorld* WorldOrReport(const char* label) {
    // Looked up afresh on every call, so no pointer to a world is held here after its room has
    // gone.
    CPhysicsWorld* world = PhysicsBuiltin_World();
    if (!world) Error_Report("%s() %s", label, PHYSICS_NO_WORLD);
    return world;
}

// A builtin that acts on the world and writes no result.
template <const char* kLabel, void (*Act)(CPhysicsWorld&, const RValue*)>
void Action(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Without a world the body does not run at all, so the arguments are neither read nor
    // converted and the report is the only effect.
    if (CPhysicsWorld* world = WorldOrReport(kLabel)) Act(*world, args);
}

// A builtin that answers a number, -1 without a world.
template <const char* kLabel, double (*Read)(CPhysicsWorld&, const RValue*)>
void Reading(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Written before the lookup, so the script already has its -1 when there is no world; a body
    // that runs replaces it with its own number.
    Value_SetReal(&result, -1);
    if (CPhysicsWorld* world = WorldOrReport(kLabel)) Value_SetReal(&result, Read(*world, args));
}

// None of these readers is given the argument count, so a body cannot tell how many values the
// script passed. The count in the table row has to cover the highest position its body reads:
// Create reads positions 0 to 7 and is registered with 8.
float Arg(const RValue* args, int index) { return Value_GetArgFloat(args, index); }
int32_t Int(const RValue* args, int index) { return Value_GetArgInt32(args, index); }
uint32_t Bits(const RValue* args, int index) { return Value_GetArgUInt32(args, index); }

// C++ leaves open the order in which these argument reads run, so no read may depend on another
// having happened first. The world's return value becomes the script's answer.
double Create(CPhysicsWorld& world, const RValue* v) {
    return world.CreateParticle(Bits(v, 0), Arg(v, 1), Arg(v, 2), Arg(v, 3), Arg(v, 4), Int(v, 5), Arg(v, 6),
                                Int(v, 7));
}
void Delete(CPhysicsWorld& world, const RValue* v) { world.DeleteParticle(Int(v, 0)); }
void DeleteInCircle(CPhysicsWorld& world, const RValue* v) {
    world.DeleteParticlesInCircle(Arg(v, 0), Arg(v, 1), Arg(v, 2));
}
void DeleteInBox(CPhysicsWorld& world, const RValue* v) {
    world.DeleteParticlesInBox(Arg(v, 0), Arg(v, 1), Arg(v, 2), Arg(v, 3));
}
// The list holds x0, y0, x1, y1 ...: a last x without its y is left out.
void DeleteInPolygon(CPhysicsWorld& world, const RValue* v) {
    const CDS_List* list = DS_GetList(Int(v, 0));
    // A handle that names no list and a list with no items both end here without a report, and no
    // particle is touched.
    if (!list || list->Size() == 0) return;
    std::vector<b2Vec2> points;
    // The test is on i + 1 so that both halves of a pair exist. With five items, i = 0 and i = 2
    // give two points, and i = 4 stops because 5 < 5 is false, so item 4 is not read.
    for (int32_t i = 0; i + 1 < list->Size(); i += 2)
        points.emplace_back(float(Value_ToReal(list->GetItem(i))), float(Value_ToReal(list->GetItem(i + 1))));
    world.DeleteParticlesInPolygon(points);
}
void SetFlags(CPhysicsWorld& world, const RValue* v) { world.SetParticleFlags(Int(v, 0), Bits(v, 1)); }
void SetCategoryFlags(CPhysicsWorld& world, const RValue* v) {
    world.SetParticleCategoryFlags(Int(v, 0), Bits(v, 1));
}
void Draw(CPhysicsWorld& world, const RValue* v) { world.DrawParticles(Bits(v, 0), Int(v, 1), Int(v, 2), Int(v, 3)); }
void DrawExt(CPhysicsWorld& world, const RValue* v) {
    // Position 6 is an angle and passes through Physics_Radians first; the other eight values go
    // on as they are read.
    world.DrawParticlesExt(Bits(v, 0), Int(v, 1), Int(v, 2), Int(v, 3), Arg(v, 4), Arg(v, 5),
                           Physics_Radians(Arg(v, 6)), Int(v, 7), Arg(v, 8));
}
double Total(CPhysicsWorld& world, const RValue*) { return world.GetParticleCount(); }

// The buffer the argument names; null, with a report, for an index that names none.
IBuffer* BufferOrReport(const RValue* args, int index) {
    IBuffer* buffer = Buffer_Get(Int(args, index));
    if (!buffer) Error_ReportText("Illegal Buffer Index");
    return buffer;
}
// The data readings write into the buffer and answer -1.
double Data(CPhysicsWorld& world, const RValue* v) {
    // The last two arguments are a range whose end is not included, so 0 up to the particle count
    // covers all particles. The count is taken in this same call, so it matches what the world
    // holds now.
    if (IBuffer* buffer = BufferOrReport(v, 0)) world.GetParticleData(*buffer, Bits(v, 1), 0, world.GetParticleCount());
    return -1;
}
double ParticleData(CPhysicsWorld& world, const RValue* v) {
    const int32_t index = Int(v, 0);
    // The buffer is looked up first, so a bad one is reported whatever the index is. The limit on
    // index keeps index + 1 from overflowing: index 5 asks for the range 5 to 6, one particle,
    // while INT32_MAX has no successor, so nothing is read and the answer is still -1.
    if (IBuffer* buffer = BufferOrReport(v, 1); buffer && index < INT32_MAX)
        world.GetParticleData(*buffer, Bits(v, 2), index, index + 1);
    return -1;
}
double MaxCount(CPhysicsWorld& world, const RValue*) { return world.GetParticleMaxCount(); }
double Radius(CPhysicsWorld& world, const RValue*) { return world.GetParticleRadius(); }
double Density(CPhysicsWorld& world, const RValue*) { return world.GetParticleDensity(); }
double Damping(CPhysicsWorld& world, const RValue*) { return world.GetParticleDamping(); }
double GravityScale(CPhysicsWorld& world, const RValue*) { return world.GetParticleGravityScale(); }
void SetMaxCount(CPhysicsWorld& world, const RValue* v) { world.SetParticleMaxCount(Int(v, 0)); }
void SetRadius(CPhysicsWorld& world, const RValue* v) { world.SetParticleRadius(Arg(v, 0)); }
void SetDensity(CPhysicsWorld& world, const RValue* v) { world.SetParticleDensity(Arg(v, 0)); }
void SetDamping(CPhysicsWorld& world, const RValue* v) { world.SetParticleDamping(Arg(v, 0)); }
void SetGravityScale(CPhysicsWorld& world, const RValue* v) { world.SetParticleGravityScale(Arg(v, 0)); }

// These have to be named arrays: a string literal cannot be a template argument, but an array with
// static storage can, and Action and Reading take their label that way.
constexpr char kCreate[] = "physics_particle_create";
constexpr char kDelete[] = "physics_particle_delete";
constexpr char kDeleteCircle[] = "physics_particle_delete_region_circle";
constexpr char kDeleteBox[] = "physics_particle_delete_region_box";
constexpr char kDeletePoly[] = "physics_particle_delete_region_poly";
constexpr char kSetFlags[] = "physics_particle_set_flags";
constexpr char kSetCategoryFlags[] = "physics_particle_set_category_flags";
constexpr char kDraw[] = "physics_particles_draw";
constexpr char kCount[] = "physics_particle_count";
constexpr char kData[] = "physics_particle_data";
constexpr char kDataParticle[] = "physics_particle_get_data_particle";
constexpr char kMaxCount[] = "physics_particle_max_count";
constexpr char kRadius[] = "physics_particle_radius";
constexpr char kDensity[] = "physics_particle_density";
constexpr char kDamping[] = "physics_particle_damping";
constexpr char kGravityScale[] = "physics_particle_gravity_scale";
constexpr char kSetMaxCount[] = "physics_particle_set_max_count";
constexpr char kSetRadius[] = "physics_particle_set_radius";
constexpr char kSetDensity[] = "physics_particle_set_density";
constexpr char kSetDamping[] = "physics_particle_set_damping";
constexpr char kSetGravityScale[] = "physics_particle_set_gravity_scale";

const BuiltinFunctionRecord kParticleBuiltins[] = {
    {"physics_particle_create", Reading<kCreate, Create>, 8},
    {"physics_particle_delete", Action<kDelete, Delete>, 1},
    {"physics_particle_delete_region_circle", Action<kDeleteCircle, DeleteInCircle>, 3},
    {"physics_particle_delete_region_box", Action<kDeleteBox, DeleteInBox>, 4},
    {"physics_particle_delete_region_poly", Action<kDeletePoly, DeleteInPolygon>, 1},
    {"physics_particle_set_flags", Action<kSetFlags, SetFlags>, 2},
    {"physics_particle_set_category_flags", Action<kSetCategoryFlags, SetCategoryFlags>, 2},
    {"physics_particle_draw", Action<kDraw, Draw>, 4},
    {"physics_particle_draw_ext", Action<kDraw, DrawExt>, 9},
    {"physics_particle_count", Reading<kCount, Total>, 0},
    {"physics_particle_get_data", Reading<kData, Data>, 2},
    // Reads three arguments: registered with three, so that a call of two reads the third as
    // undefined instead of past its arguments.
    {"physics_particle_get_data_particle", Reading<kDataParticle, ParticleData>, 3},
    {"physics_particle_get_max_count", Reading<kMaxCount, MaxCount>, 0},
    {"physics_particle_get_radius", Reading<kRadius, Radius>, 0},
    {"physics_particle_get_density", Reading<kDensity, Density>, 0},
    {"physics_particle_get_damping", Reading<kDamping, Damping>, 0},
    {"physics_particle_get_gravity_scale", Reading<kGravityScale, GravityScale>, 0},
    {"physics_particle_set_max_count", Action<kSetMaxCount, SetMaxCount>, 1},
    {"physics_particle_set_radius", Action<kSetRadius, SetRadius>, 1},
    {"physics_particle_set_density", Action<kSetDensity, SetDensity>, 1},
    {"physics_particle_set_damping", Action<kSetDamping, SetDamping>, 1},
    {"physics_particle_set_gravity_scale", Action<kSetGravityScale, SetGravityScale>, 1},
};

// The shape calls and End name no group, so what Begin sets up has to stay in the world until End
// returns its number.
void Begin(CPhysicsWorld& world, const RValue* v) {
    world.BeginParticleGroup(Bits(v, 0), Bits(v, 1), Arg(v, 2), Arg(v, 3), Arg(v, 4), Arg(v, 5), Arg(v, 6),
                             Arg(v, 7), Int(v, 8), Arg(v, 9), Arg(v, 10), Int(v, 11));
}
void Circle(CPhysicsWorld& world, const RValue* v) { world.SetParticleGroupCircle(Arg(v, 0)); }
void Box(CPhysicsWorld& world, const RValue* v) { world.SetParticleGroupBox(Arg(v, 0), Arg(v, 1)); }
void AddPoint(CPhysicsWorld& world, const RValue* v) { world.AddParticleGroupPoint(Arg(v, 0), Arg(v, 1)); }
double End(CPhysicsWorld& world, const RValue*) { return world.EndParticleGroup(); }
void Join(CPhysicsWorld& world, const RValue* v) { world.JoinParticleGroups(Int(v, 0), Int(v, 1)); }
void DeleteGroup(CPhysicsWorld& world, const RValue* v) { world.DeleteParticleGroup(Int(v, 0)); }
double GroupData(CPhysicsWorld& world, const RValue* v) {
    // Both lookups run before either is tested, so a bad buffer is reported even when the group is
    // missing too. A missing group is not reported here: nothing is written and the answer is -1,
    // the same as after a successful read.
    IBuffer* buffer = BufferOrReport(v, 1);
    const PhysicsParticleGroup* group = world.GetParticleGroup(Int(v, 0));
    if (buffer && group) world.GetParticleData(*buffer, Bits(v, 2), group->first, group->last);
    return -1;
}
// Makes one body per reading, with the enumerator built in: asking for the mass of group 3 runs
// the Mass instance, which calls GetParticleGroupReading(3, Mass).
template <PhysicsGroupReading kReading>
double GroupReading(CPhysicsWorld& world, const RValue* v) {
    return world.GetParticleGroupReading(Int(v, 0), kReading);
}
void SetGroupFlags(CPhysicsWorld& world, const RValue* v) { world.SetGroupFlags(Int(v, 0), Bits(v, 1)); }
double GroupFlags(CPhysicsWorld& world, const RValue* v) { return world.GetGroupFlags(Int(v, 0)); }

// Without a world there is no polygon to begin, and nothing is said.
void physics_particle_group_polygon(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // Wired straight into the table instead of through Action, because Action would report the
    // missing world. Neither the result nor the arguments are touched.
    if (CPhysicsWorld* world = PhysicsBuiltin_World()) world->SetParticleGroupPolygon();
}

constexpr char kBegin[] = "physics_particle_group_begin";
constexpr char kCircle[] = "physics_particle_group_circle";
constexpr char kBox[] = "physics_particle_group_box";
constexpr char kAddPoint[] = "physics_particle_group_add_point";
constexpr char kEnd[] = "physics_particle_group_end";
constexpr char kJoin[] = "physics_particle_group_join";
constexpr char kDeleteGroup[] = "physics_particle_group_delete";
constexpr char kGroupCount[] = "physics_particle_group_count";
constexpr char kGroupData[] = "physics_particle_group_get_data";
constexpr char kMass[] = "physics_particle_group_get_mass";
constexpr char kInertia[] = "physics_particle_group_get_inertia";
constexpr char kCentreX[] = "physics_particle_group_get_centre_x";
constexpr char kCentreY[] = "physics_particle_group_get_centre_y";
constexpr char kVelocityX[] = "physics_particle_group_get_vel_x";
constexpr char kVelocityY[] = "physics_particle_group_get_vel_y";
constexpr char kAngularVelocity[] = "physics_particle_group_get_ang_vel";
constexpr char kX[] = "physics_particle_group_get_x";
constexpr char kY[] = "physics_particle_group_get_y";
constexpr char kAngle[] = "physics_particle_group_get_angle";
constexpr char kSetGroupFlags[] = "physics_particle_set_group_flags";
constexpr char kGroupFlags[] = "physics_particle_get_group_flags";

using enum PhysicsGroupReading;

// The bare names such as Count and Mass come from the using enum declaration, which brings the
// enumerators into this namespace. A new function here called Count or Angle would clash with
// them.
const BuiltinFunctionRecord kGroupBuiltins[] = {
    {"physics_particle_group_begin", Action<kBegin, Begin>, 12},
    {"physics_particle_group_circle", Action<kCircle, Circle>, 2},
    {"physics_particle_group_box", Action<kBox, Box>, 3},
    {"physics_particle_group_polygon", physics_particle_group_polygon, 1},
    {"physics_particle_group_add_point", Action<kAddPoint, AddPoint>, 3},
    {"physics_particle_group_end", Reading<kEnd, End>, 0},
    {"physics_particle_group_join", Action<kJoin, Join>, 2},
    {"physics_particle_group_delete", Action<kDeleteGroup, DeleteGroup>, 1},
    {"physics_particle_group_count", Reading<kGroupCount, GroupReading<Count>>, 1},
    {"physics_particle_group_get_data", Reading<kGroupData, GroupData>, 3},
    {"physics_particle_group_get_mass", Reading<kMass, GroupReading<Mass>>, 1},
    {"physics_particle_group_get_inertia", Reading<kInertia, GroupReading<Inertia>>, 1},
    {"physics_particle_group_get_centre_x", Reading<kCentreX, GroupReading<CentreX>>, 1},
    {"physics_particle_group_get_centre_y", Reading<kCentreY, GroupReading<CentreY>>, 1},
    {"physics_particle_group_get_vel_x", Reading<kVelocityX, GroupReading<VelocityX>>, 1},
    {"physics_particle_group_get_vel_y", Reading<kVelocityY, GroupReading<VelocityY>>, 1},
    {"physics_particle_group_get_ang_vel", Reading<kAngularVelocity, GroupReading<AngularVelocity>>, 1},
    {"physics_particle_group_get_x", Reading<kX, GroupReading<X>>, 1},
    {"physics_particle_group_get_y", Reading<kY, GroupReading<Y>>, 1},
    {"physics_particle_group_get_angle", Reading<kAngle, GroupReading<Angle>>, 1},
    {"physics_particle_set_group_flags", Action<kSetGroupFlags, SetGroupFlags>, 2},
    {"physics_particle_get_group_flags", Reading<kGroupFlags, GroupFlags>, 1},
};

}  // namespace

// A span holds just a pointer and a length, so these views stay valid because the tables have
// static storage. A const at namespace scope is private to its file unless it was declared extern
// before, which other files need in order to see these two.
const std::span<const BuiltinFunctionRecord> Physics_ParticleBuiltins = kParticleBuiltins;
const std::span<const BuiltinFunctionRecord> Physics_ParticleGroupBuiltins = kGroupBuiltins;

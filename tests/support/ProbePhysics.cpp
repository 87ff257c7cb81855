#include "support/ProbePhysics.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/VMCall.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <initializer_list>
#include <vector>

namespace probe {

namespace {

// Calls the builtin as compiled code running in self's event does; its real answer, -1 for none.
double Builtin(const char* name, std::initializer_list<double> reals, TVObjectBase* self) {
    int32_t id = -1;
    if (!Code_Function_IndexOf(name, &id)) return -1;
    std::vector<RValue> args(reals.size());
    std::vector<RValue*> pointers;
    size_t i = 0;
    for (double real : reals) {
        Value_InitReal(&args[i], real);
        pointers.push_back(&args[i++]);
    }
    RValue result;
    Value_InitUnset(&result);
    VM_CallBuiltin(self, self, result, int(args.size()), id, pointers.data());
    const double answer = result.kind == VALUE_UNDEFINED ? -1 : Value_ToReal(&result);
    Value_Free(&result);
    return answer;
}

// A fixture of a box with the half sizes (or a circle of that radius), bound to the target.
double BindShape(TVObjectBase* self, double target, bool circle, double halfWidth, double halfHeight,
                 double density) {
    const double fixture = Builtin("physics_fixture_create", {}, self);
    if (circle)
        Builtin("physics_fixture_set_circle_shape", {fixture, halfWidth}, self);
    else
        Builtin("physics_fixture_set_box_shape", {fixture, halfWidth, halfHeight}, self);
    Builtin("physics_fixture_set_density", {fixture, density}, self);
    const double bound = Builtin("physics_fixture_bind", {fixture, target}, self);
    Builtin("physics_fixture_delete", {fixture}, self);
    return bound;
}

int s_steps = 0;

}  // namespace

// The world, a static ground and hinge, and a box hanging from the hinge by a revolute joint.
void PhysicsDirectorCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_director_Create_0");
    s_steps = 0;
    Builtin("physics_world_create", {0.1}, self);
    Builtin("physics_world_gravity", {0, 10}, self);
    BindShape(self, PHYSICS_GROUND_OBJECT, false, 150, 8, 0);
    BindShape(self, PHYSICS_HINGE_OBJECT, true, 4, 0, 0);
    BindShape(self, PHYSICS_SWING_OBJECT, false, 8, 8, 1);
    const double joint =
        Builtin("physics_joint_revolute_create",
                {PHYSICS_HINGE_OBJECT, PHYSICS_SWING_OBJECT, PHYSICS_HINGE_X, PHYSICS_HINGE_Y, 0, 0, 0, 0, 0, 0, 0},
                self);
    Builtin("physics_particle_set_radius", {2}, self);
    g_DebugConsole->Output("probe: physics joint %.0f\n", joint);
}

// At PHYSICS_GROUP_STEP a box of particles above the ground; the game ends at PHYSICS_LAST_STEP.
void PhysicsDirectorStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_director_Step_0");
    ++s_steps;
    if (s_steps == PHYSICS_GROUP_STEP) {
        Builtin("physics_particle_group_begin", {0, 0, 160, 110, 0, 0, 0, 0, 0x4080FF, 1, 1, 1}, self);
        Builtin("physics_particle_group_box", {12, 12, 0}, self);
        const double group = Builtin("physics_particle_group_end", {}, self);
        g_DebugConsole->Output("probe: physics group %.0f count %.0f\n", group,
                               Builtin("physics_particle_group_count", {group}, self));
    }
    if (s_steps == PHYSICS_LAST_STEP) Builtin("game_end", {}, self);
}

// Shapes, joints, centres of mass and boxes of the whole world, then the particles as sprite 0.
void PhysicsDirectorDraw(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_director_Draw_0");
    Builtin("physics_world_draw_debug", {1 | 2 | 4 | 8}, self);
    Builtin("physics_particle_draw", {0xFFFFFFFF, 0, 0, 0}, self);
}

// A box that falls, pushed to the right.
void PhysicsFallerCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_faller_Create_0");
    BindShape(self, -1, false, 8, 8, 1);
    Builtin("physics_apply_impulse", {PHYSICS_FALLER_X, PHYSICS_FALLER_Y, 2, 0}, self);
}

// Prints "probe: body <id> <x> <y> <image_angle>".
void PhysicsBodyEndStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_body_Step_2");
    const auto* instance = static_cast<const CInstance*>(self);
    g_DebugConsole->Output("probe: body %d %.4f %.4f %.4f\n", instance->id, instance->x, instance->y,
                           instance->imageAngle);
}

// The swinging box's own outline, over the world's.
void PhysicsSwingDraw(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_swing_Draw_0");
    Builtin("draw_set_colour", {0x00FFFF}, self);
    Builtin("physics_draw_debug", {}, self);
}

}  // namespace probe

/*
 * Runs the events of a GUI container: its defaults and starting values, a step that counts, may
 * schedule the container and eases it, and a hover switch over its children. Everything is kept in
 * instance variables, so other code steers a container by writing its targets or its timer.
 * ContainerCreate must run before ContainerStep, which reads the durations and speeds set there.
 */
#include "gui/CustomContainer.h"

#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"

namespace game::gui {

void ContainerPreCreate(const Code& code) {
    DeclareDefaults(code, {{&Var<"can_hover_other_containers">, true}, {&Var<"size_x">, 640}, {&Var<"size_y">, 360}});
}

// The count starts past both durations: a new container eases at once and never schedules itself
// until a delayed scheduling restarts the count.
void ContainerCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"timer">, 10000);
    code.Set(Var<"duration_activate">, 30);
    code.Set(Var<"duration_transitionin">, 30);
    code.Set(Var<"target_x">, 0);
    code.Set(Var<"target_y">, 0);
    code.Set(Var<"lerpspeed">, 0.1);
    code.Set(Var<"alpha">, 1);
    code.Set(Var<"target_alpha">, 1);
    code.Set(Var<"alphaspeed">, 0.05);
}

namespace {

double Lerp(double from, double to, double share) { return from + (to - from) * share; }

// The position covers a share of what is left, so with 0.1 and a target of 100 it goes 0, 10, 19
// and slows as it nears.
void Ease(const Code& code, Eased eased) {
    const double share = code.Get(Var<"lerpspeed">).Real();
    const double targetX = code.Get(Var<"target_x">).Real(), targetY = code.Get(Var<"target_y">).Real();
    if (eased == Eased::kPosition) {
        code.Set(BuiltinVar<"x">, Lerp(code.Get(BuiltinVar<"x">).Real(), targetX, share));
        code.Set(BuiltinVar<"y">, Lerp(code.Get(BuiltinVar<"y">).Real(), targetY, share));
    } else {
        code.Set(Var<"pos_x">, Lerp(code.Get(Var<"pos_x">).Real(), targetX, share));
        code.Set(Var<"pos_y">, Lerp(code.Get(Var<"pos_y">).Real(), targetY, share));
    }
    code.Set(Var<"alpha">,
             code.CallScript<"Approach">(code.Get(Var<"alpha">), code.Get(Var<"target_alpha">), code.Get(Var<"alphaspeed">)));
}

}  // namespace

void ContainerStep(const Code& code, Eased eased) {
    const Value self = code.Get(BuiltinVar<"id">);
    code.EventInherited();
    // The inherited event may destroy this instance, so the id is taken before it and checked here
    // before more variables are read.
    if (!code.Call<"instance_exists">(self).Truth()) return;
    const double timer = code.Get(Var<"timer">).Real() + 1;
    code.Set(Var<"timer">, timer);
    // Equality makes this happen once per count: from timer 0 and a duration of 30, on the 30th
    // step.
    if (!code.Get(Var<"active">).Truth() && Equal(Value(timer), code.Get(Var<"duration_activate">))) {
        code.CallScript<"scr_GUI_schedule">("");
    }
    if (!Less(timer, code.Get(Var<"duration_transitionin">).Real())) Ease(code, eased);
}

void ContainerHover(const Code& code, bool gained) {
    // Once destroy is set, the children keep the hover setting they have.
    if (code.Get(Var<"can_hover_other_containers">).Truth() || code.Get(Var<"destroy">).Truth()) return;
    ForEachChild(code, [&](const Value& child) { code.SetOn(child, Var<"activate_on_mouse_hover_enabled">, gained); });
}

}  // namespace game::gui

// The opening wipe of a game room: a band of dark circles covers the screen and shrinks away from
// left to right, 20 more circles each tick; it stands still while the game is paused, as its tick
// is a gameplay event, and goes in its 31st tick.
#include "gui/TransitionWipe.h"

#include <initializer_list>
#include <utility>

namespace {

using namespace game;

constexpr double kLastTick = 30;

void TransitionInCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"list_circles">, code.Call<"ds_list_create">());
    for (const auto& [name, value] : std::initializer_list<std::pair<const VariableName*, double>>{
             {&Var<"variance">, 20},
             {&Var<"distance_per_count">, 5},
             {&Var<"disappear_per_count">, 20},
             {&Var<"radius_start">, 120},
             {&Var<"radius_speed">, 8},
             {&Var<"amount">, 210},
             {&Var<"counter">, 0},
             {&Var<"timer">, 0}}) {
        code.Set(*name, value);
    }
    code.Set(Var<"color">, code.Call<"make_colour_rgb">(wipe::kShade, wipe::kShade, wipe::kShade));
    code.Set(Var<"surf_trans">, -1);
    const double radius = code.Get(Var<"radius_start">).Real();
    for (int n = 0; Less(n, code.Get(Var<"amount">).Real()); ++n) wipe::PlaceCircle(code, radius);
}

void TransitionInTick(const Code& code) {
    code.EventInherited();
    code.Set(Var<"counter">, code.Get(Var<"counter">).Real() + code.Get(Var<"disappear_per_count">).Real());
    wipe::ChangeRadii(code, code.Get(Var<"counter">).Real(), -code.Get(Var<"radius_speed">).Real());
    code.Set(Var<"timer">, code.Get(Var<"timer">).Real() + 1);
    if (Greater(code.Get(Var<"timer">).Real(), kLastTick)) code.Call<"instance_destroy">();
}

void TransitionInDraw(const Code& code) { wipe::Draw(code, true); }

void TransitionInCleanUp(const Code& code) {
    code.EventInherited();
    wipe::CleanUp(code);
}

GAME_OBJECT(obj_transition_in, GAME_HANDLER(Create_0, TransitionInCreate), GAME_HANDLER(Other_12, TransitionInTick),
            GAME_HANDLER(Draw_64, TransitionInDraw), GAME_HANDLER(CleanUp_0, TransitionInCleanUp));

}  // namespace

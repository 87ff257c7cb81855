// The closing wipe before a room change: after `delay` ticks a band of dark circles grows in from
// the left, 16 new circles each tick, every circle growing as it goes. It never ends by itself:
// its creator changes the room. Like the opening wipe it stands still while the game is paused.
#include "gui/TransitionWipe.h"

#include <initializer_list>
#include <utility>

namespace {

using namespace game;

void TransitionOutCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"list_circles">, code.Call<"ds_list_create">());
    for (const auto& [name, value] : std::initializer_list<std::pair<const VariableName*, double>>{
             {&Var<"variance">, 20},
             {&Var<"distance_per_count">, 5},
             {&Var<"radius_speed">, 8.5},
             {&Var<"amount_per_step">, 16},
             {&Var<"delay">, 30},
             {&Var<"timer">, 0},
             {&Var<"surf_trans">, -1}}) {
        code.Set(*name, value);
    }
    code.Set(Var<"color">, code.Call<"make_colour_rgb">(wipe::kShade, wipe::kShade, wipe::kShade));
}

void TransitionOutTick(const Code& code) {
    code.EventInherited();
    code.Set(Var<"timer">, code.Get(Var<"timer">).Real() + 1);
    if (!Greater(code.Get(Var<"timer">).Real(), code.Get(Var<"delay">).Real())) return;
    for (int n = 0; Less(n, code.Get(Var<"amount_per_step">).Real()); ++n) wipe::PlaceCircle(code, 0);
    const double all = code.Call<"ds_list_size">(code.Get(Var<"list_circles">)).Real();
    wipe::ChangeRadii(code, all, code.Get(Var<"radius_speed">).Real());
}

void TransitionOutDraw(const Code& code) { wipe::Draw(code, false); }

void TransitionOutCleanUp(const Code& code) {
    code.EventInherited();
    wipe::CleanUp(code);
}

GAME_OBJECT(obj_transition_out, GAME_HANDLER(Create_0, TransitionOutCreate), GAME_HANDLER(Other_12, TransitionOutTick),
            GAME_HANDLER(Draw_64, TransitionOutDraw), GAME_HANDLER(CleanUp_0, TransitionOutCleanUp));

}  // namespace

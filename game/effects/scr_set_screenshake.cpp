// Starts or raises the camera's shake on each axis: a weaker shake never cuts short a stronger one
// in progress.
#include "common/GameCode.h"

#include <initializer_list>
#include <utility>

namespace {

using namespace game;

Value scr_set_screenshake(const Script& s) {
    const Value cam = s.Get(Global<"cam">);
    const std::pair<const VariableName*, int> kAxes[] = {{&Var<"screenshake_x">, 0}, {&Var<"screenshake_y">, 1}};
    for (const auto& [amplitude, argument] : kAxes) {
        s.SetOn(cam, *amplitude, s.Call<"max">(s.Arg(argument), s.GetOn(cam, *amplitude)));
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_set_screenshake, GAME_FUNCTION(scr_set_screenshake));

}  // namespace

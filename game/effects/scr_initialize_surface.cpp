// Makes a surface when it is missing (never made, or lost with the device) and clears it; returns
// the id to keep.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_initialize_surface(const Script& s) {
    Value surface = s.Arg(0);
    if (!s.Call<"surface_exists">(surface).Truth()) surface = s.Call<"surface_create">(s.Arg(1), s.Arg(2));
    s.Call<"surface_set_target">(surface);
    s.Call<"draw_clear_alpha">(s.Arg(3), s.Arg(4));
    s.Call<"surface_reset_target">();
    return surface;
}

GAME_SCRIPT_ASSET(scr_initialize_surface, GAME_FUNCTION(scr_initialize_surface));

}  // namespace

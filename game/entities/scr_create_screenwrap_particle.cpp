// A new particle type for the small cyan sparks that drift out of a screen-wrap zone in one
// direction; every zone makes its own.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kSprite = 163;

Value scr_create_screenwrap_particle(const Script& s) {
    const Value type = s.Call<"part_type_create">();
    const Value direction = s.Arg(0);
    s.Call<"part_type_sprite">(type, kSprite, false, false, false);
    s.Call<"part_type_color1">(type, s.Call<"make_colour_rgb">(0, 205, 249));
    s.Call<"part_type_size">(type, 0.05, 0.1, -0.001, 0);
    s.Call<"part_type_speed">(type, 0.25, 0.5, -0.005, 0);
    s.Call<"part_type_blend">(type, false);
    s.Call<"part_type_life">(type, 120, 120);
    s.Call<"part_type_direction">(type, direction, direction, 0, 0);
    return type;
}

GAME_SCRIPT_ASSET(scr_create_screenwrap_particle, GAME_FUNCTION(scr_create_screenwrap_particle));

}  // namespace

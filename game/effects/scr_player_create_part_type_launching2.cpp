// The motes that a launched player leaves: the launching potion's first colour fading to black and
// out, drifting along the direction of its motion.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kParticleSprite = 163;

Value scr_player_create_part_type_launching2(const Script& s) {
    const Value type = s.Call<"part_type_create">();
    s.Set(Var<"_part_type">, type);
    s.Call<"part_type_sprite">(type, kParticleSprite, 0, 0, 0);
    s.Call<"part_type_size">(type, 0.1, 0.2, -0.00075, 0);
    s.Call<"part_type_speed">(type, 0.3, 2, -0.05, 0);
    s.Call<"part_type_direction">(type, s.Arg(1), s.Arg(1), 0, 0);
    s.Call<"part_type_alpha3">(type, 1, 0.9, 0);
    s.Call<"part_type_life">(type, 45, 45);
    s.Call<"part_type_color2">(type, s.Arg(0), s.Call<"make_colour_rgb">(0, 0, 0));
    return type;
}

GAME_SCRIPT_ASSET(scr_player_create_part_type_launching2, GAME_FUNCTION(scr_player_create_part_type_launching2));

}  // namespace

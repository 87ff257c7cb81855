// The droplets that a launched player throws off: the first colour of the potion that launched it,
// fading to black, sprayed within ten degrees of the direction of its motion and falling.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kParticleSprite = 163;
constexpr double kSpread = 10;

Value scr_player_create_part_type_launching_droplets(const Script& s) {
    const Value type = s.Call<"part_type_create">();
    s.Set(Var<"_part_type">, type);
    s.Call<"part_type_sprite">(type, kParticleSprite, 0, 0, 0);
    s.Call<"part_type_color2">(type, s.Arg(0), s.Call<"make_colour_rgb">(0, 0, 0));
    s.Call<"part_type_size">(type, 0.05, 0.1, -0.0035, 0);
    s.Call<"part_type_speed">(type, 1, 3, -0.025, 0);
    s.Call<"part_type_direction">(type, s.Real(1) - kSpread, s.Real(1) + kSpread, 0, 0);
    s.Call<"part_type_gravity">(type, 0.1, 270);
    s.Call<"part_type_blend">(type, 0);
    s.Call<"part_type_life">(type, 40, 55);
    return type;
}

GAME_SCRIPT_ASSET(scr_player_create_part_type_launching_droplets,
                  GAME_FUNCTION(scr_player_create_part_type_launching_droplets));

}  // namespace

// The second kind of droplets thrown off a launched player; a plain particle type until the
// player's particle looks exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_player_create_part_type_launching2(const Script& s) { return s.Call<"part_type_create">(); }

GAME_SCRIPT_ASSET(scr_player_create_part_type_launching2,
                  GAME_FUNCTION(scr_player_create_part_type_launching2));

}  // namespace

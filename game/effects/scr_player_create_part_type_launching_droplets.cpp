// The droplets thrown off a launched player, along its direction; a plain particle type until the
// player's particle looks exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_player_create_part_type_launching_droplets(const Script& s) {
    return s.Call<"part_type_create">();
}

GAME_SCRIPT_ASSET(scr_player_create_part_type_launching_droplets,
                  GAME_FUNCTION(scr_player_create_part_type_launching_droplets));

}  // namespace

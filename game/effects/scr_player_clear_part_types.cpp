// Destroys the particle types the calling player made for its launch droplets and empties their
// list.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_player_clear_part_types(const Script& s) {
    const Value list = s.Get(Var<"list_part_types_to_delete">);
    for (int i = 0; Less(i, s.Call<"ds_list_size">(list).Real()); ++i) {
        s.Call<"part_type_destroy">(s.Call<"ds_list_find_value">(list, i));
    }
    s.Call<"ds_list_clear">(list);
    return Value();
}

GAME_SCRIPT_ASSET(scr_player_clear_part_types, GAME_FUNCTION(scr_player_clear_part_types));

}  // namespace

// Destroys every particle type that the calling player made for its launch trails, oldest first,
// and empties its list of them.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_player_clear_part_types(const Script& s) {
    const Value types = s.Get(Var<"list_part_types_to_delete">);
    while (s.Call<"ds_list_size">(types).Real() > 0) {
        s.Call<"part_type_destroy">(s.Call<"ds_list_find_value">(types, 0));
        s.Call<"ds_list_delete">(types, 0);
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_player_clear_part_types, GAME_FUNCTION(scr_player_clear_part_types));

}  // namespace

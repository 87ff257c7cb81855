// Stores this tick's record of the run at the tick's index: where the tick's movement left the
// player, its speed, and the commands and aim the replay plays back.
#include "common/GameCode.h"

#include <iterator>

namespace {

using namespace game;

Value scr_save_replay_state(const Script& s) {
    const Value fields[] = {s.Get(BuiltinVar<"x">),          s.Get(BuiltinVar<"y">),
                            s.Get(Var<"hsp">),               s.Get(Var<"vsp">),
                            s.Get(Var<"real_input_left">),   s.Get(Var<"real_input_right">),
                            s.Get(Var<"real_input_potion">), s.Get(Var<"throw_angle">)};
    Value record = s.Call<"array_create">(0);
    for (int i = 0; i < int(std::size(fields)); ++i) record.SetAt(i, fields[i]);
    s.Call<"ds_list_set">(s.Get(Global<"replay_list">), s.Get(Global<"level_tick">), record);
    return Value();
}

GAME_SCRIPT_ASSET(scr_save_replay_state, GAME_FUNCTION(scr_save_replay_state));

}  // namespace

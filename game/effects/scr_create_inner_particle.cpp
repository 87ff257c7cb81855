// Records one particle drawn by script as a struct on the caller's list: its position, where it
// started, the distance, duration and phase of its wobble, its sprite and its colour.
#include "common/GameCode.h"

#include <vector>

namespace {

using namespace game;

Value scr_create_inner_particle(const Script& s) {
    // By argument: list, x, y, distance, duration, offset, sprite, colour.
    const struct {
        const char* field;
        int argument;
    } kFields[] = {{"xx", 1},       {"yy", 2},          {"xx_start", 1},  {"yy_start", 2}, {"wobble_duration", 4},
                   {"wobble_dis", 3}, {"offset", 5}, {"spr_index", 6}, {"color", 7}};
    std::vector<Value> members;
    for (const auto& [field, argument] : kFields) {
        members.emplace_back(field);
        members.push_back(s.Arg(argument));
    }
    s.Set(Var<"particle_struct">, s.CallBuiltin(Function<"@@NewObject@@">, members));
    s.Call<"ds_list_add">(s.Arg(0), s.Get(Var<"particle_struct">));
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_inner_particle, GAME_FUNCTION(scr_create_inner_particle));

}  // namespace

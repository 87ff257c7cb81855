// Appends a skin record, made from an array of its eight sprites, its key and its name, to the
// skin catalogue.
#include "common/GameCode.h"

#include <vector>

namespace {

using namespace game;

constexpr const char* kFields[] = {"idle", "idle_hit", "walk", "walk_hit", "jump", "jump_hit",
                                   "fall", "fall_hit", "key_name", "name"};

Value scr_add_skin_sprite(const Script& s) {
    const Value row = s.Arg(0);
    std::vector<Value> members;
    int i = 0;
    for (const char* field : kFields) {
        members.emplace_back(field);
        members.push_back(row.At(i++));
    }
    s.Call<"ds_list_add">(s.Get(Global<"list_skin_sprites">), s.CallBuiltin(Function<"@@NewObject@@">, members));
    return Value();
}

GAME_SCRIPT_ASSET(scr_add_skin_sprite, GAME_FUNCTION(scr_add_skin_sprite));

}  // namespace

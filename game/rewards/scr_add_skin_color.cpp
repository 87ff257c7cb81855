// Appends a potion colour record, made from its five colours, its key and its name, to the potion
// colour catalogue.
#include "common/GameCode.h"

#include <vector>

namespace {

using namespace game;

constexpr const char* kFields[] = {"potion_1", "potion_2", "puddle", "light_potion", "light_puddle", "key_name", "name"};

Value scr_add_skin_color(const Script& s) {
    std::vector<Value> members;
    int i = 0;
    for (const char* field : kFields) {
        members.emplace_back(field);
        members.push_back(s.Arg(i++));
    }
    s.Call<"ds_list_add">(s.Get(Global<"list_skin_colors">), s.CallBuiltin(Function<"@@NewObject@@">, members));
    return Value();
}

GAME_SCRIPT_ASSET(scr_add_skin_color, GAME_FUNCTION(scr_add_skin_color));

}  // namespace

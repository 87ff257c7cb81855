// How many levels a world holds, counted as its sections.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_get_sectioncount(const Script& s) {
    const Value worlds = s.GetOn(s.Get(Global<"manager">), Var<"list_worlds">);
    return s.Call<"ds_list_size">(s.Call<"ds_list_find_value">(worlds, s.Arg(0)));
}

GAME_SCRIPT_ASSET(scr_get_sectioncount, GAME_FUNCTION(scr_get_sectioncount));

}  // namespace

// Steps the calling row's option index within 0 .. options_max and has the row show and store it,
// also when the step is clamped away and the index stays.
#include "options/OptionRow.h"

namespace {

using namespace game;
using namespace game::options;

Value scr_change_option_index(const Script& s) {
    const double index = s.Get(Var<"options_index">).Real() + s.Real(0);
    s.Set(Var<"options_index">, s.Call<"clamp">(index, 0, s.Get(Var<"options_max">)));
    s.Call<"event_user">(kRefresh);
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_option_index, GAME_FUNCTION(scr_change_option_index));

}  // namespace

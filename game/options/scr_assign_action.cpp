// Replaces an action's live bindings with the given codes (one code becomes a list of one); the
// defaults stay as they are.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_assign_action(const Script& s) {
    const Value codes = s.Call<"is_array">(s.Arg(1)).Truth() ? s.Arg(1) : s.CallScript<"Array">(s.Arg(1));
    s.Call<"array_set">(s.Get(Global<"actions">).At(int(s.Real(0))), 3, codes);
    return Value();
}

GAME_SCRIPT_ASSET(scr_assign_action, GAME_FUNCTION(scr_assign_action));

}  // namespace

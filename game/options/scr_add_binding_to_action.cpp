// Adds a binding to the end of an action's live list, unless the list holds it already.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_add_binding_to_action(const Script& s) {
    const Value codes = s.Get(Global<"actions">).At(int(s.Real(0))).At(3);
    if (!s.Call<"array_contains">(codes, s.Arg(1)).Truth()) s.Call<"array_push">(codes, s.Arg(1));
    return Value();
}

GAME_SCRIPT_ASSET(scr_add_binding_to_action, GAME_FUNCTION(scr_add_binding_to_action));

}  // namespace

// The name of an action's first binding for the controller in use now, upper-cased on request;
// "error" when the action has no binding for it.
#include "options/BindingType.h"

namespace {

using namespace game;

Value scr_get_action_to_string(const Script& s) {
    const Value codes = s.Get(Global<"actions">).At(int(s.Real(0))).At(3);
    const Value type = s.Get(Global<"controller_type">);
    for (int i = 0; Less(i, s.Call<"array_length">(codes).Real()); ++i) {
        if (!BindingSuits(s, codes.At(i), type.Real())) continue;
        const Value name = s.CallScript<"key_to_string">(codes.At(i), type);
        return s.Arg(1).Truth() ? s.Call<"string_upper">(name) : name;
    }
    return "error";
}

GAME_SCRIPT_ASSET(scr_get_action_to_string, GAME_FUNCTION(scr_get_action_to_string));

}  // namespace

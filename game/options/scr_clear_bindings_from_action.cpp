// Deletes, in place, every binding of an action that belongs to the controller type (1 keyboard
// and mouse, 0 pad) and may be removed; the kept codes stay in their order.
#include "options/BindingType.h"

namespace {

using namespace game;

Value scr_clear_bindings_from_action(const Script& s) {
    const Value action = s.Arg(0);
    const Value codes = s.Get(Global<"actions">).At(int(s.Real(0))).At(3);
    // The length is read anew for each element: a deletion moves the next code into place i.
    for (int i = 0; Less(i, s.Call<"array_length">(codes).Real());) {
        const Value code = codes.At(i);
        if (BindingSuits(s, code, s.Real(1)) && s.CallScript<"scr_check_if_removable_keys">(action, code).Truth()) {
            s.Call<"array_delete">(codes, i, 1);
        } else {
            ++i;
        }
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_clear_bindings_from_action, GAME_FUNCTION(scr_clear_bindings_from_action));

}  // namespace

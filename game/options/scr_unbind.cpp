// A row's remove: clears the action's bindings of the row's controller type and refreshes the row.
// The file is not written: the removal reaches it with the next rebind or reset.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_unbind(const Script& s) {
    s.CallScript<"scr_clear_bindings_from_action">(s.Arg(0), s.Arg(1));
    s.With(s.Arg(2), [](const Code& row) { row.Call<"event_user">(8); });
    return Value();
}

GAME_SCRIPT_ASSET(scr_unbind, GAME_FUNCTION(scr_unbind));

}  // namespace

// Flips the caller's gravity where its path since the last test crosses a gravity gate, then
// starts the next path where the caller stands. No gate flips anything until the gates exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_handle_gravitygates(const Script& s) {
    s.Set(Var<"xprev">, s.Get(BuiltinVar<"x">));
    s.Set(Var<"yprev">, s.Get(BuiltinVar<"y">));
    return Value();
}

GAME_SCRIPT_ASSET(scr_handle_gravitygates, GAME_FUNCTION(scr_handle_gravitygates));

}  // namespace

// Unlocks every level, normal and secret.
#include "common/GameCode.h"

namespace {

using namespace game;

// Runs the two unlock scripts in turn, so the normal levels of all worlds come before any secret.
Value scr_unlock_all_levels_and_secrets(const Script& s) {
    s.CallScript<"scr_unlock_all_levels">();
    s.CallScript<"scr_unlock_all_secrets">();
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_all_levels_and_secrets, GAME_FUNCTION(scr_unlock_all_levels_and_secrets));

}  // namespace

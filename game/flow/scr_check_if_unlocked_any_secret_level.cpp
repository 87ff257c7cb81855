// The achievements' name for whether any secret level is unlocked.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_check_if_unlocked_any_secret_level(const Script& s) {
    return s.CallScript<"scr_check_if_any_secret_unlocked">();
}

GAME_SCRIPT_ASSET(scr_check_if_unlocked_any_secret_level, GAME_FUNCTION(scr_check_if_unlocked_any_secret_level));

}  // namespace

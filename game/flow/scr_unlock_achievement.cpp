// Marks an achievement earned in the slot record only; the online service hears of it at the next
// check whose condition holds.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_unlock_achievement(const Script& s) {
    s.CallScript<"scr_internal_set_achievement">(s.Arg(0), s.CallScript<"scr_internal_get_achievement">(), true);
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_achievement, GAME_FUNCTION(scr_unlock_achievement));

}  // namespace

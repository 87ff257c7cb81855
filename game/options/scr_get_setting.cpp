// The current value of a setting, by its index.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_get_setting(const Script& s) { return s.Get(Global<"settings">).At(int(s.Real(0))).At(6); }

GAME_SCRIPT_ASSET(scr_get_setting, GAME_FUNCTION(scr_get_setting));

}  // namespace

// Whether the action is held in this step.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_action_check(const Script& s) { return s.Get(Global<"actions_current">).At(int(s.Real(0))); }

GAME_SCRIPT_ASSET(scr_action_check, GAME_FUNCTION(scr_action_check));

}  // namespace

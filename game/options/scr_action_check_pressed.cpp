// Whether the action went down in this step: held now and not in the last step.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_action_check_pressed(const Script& s) {
    const int action = int(s.Real(0));
    if (s.Get(Global<"actions_last">).At(action).Truth()) return false;
    return s.Get(Global<"actions_current">).At(action);
}

GAME_SCRIPT_ASSET(scr_action_check_pressed, GAME_FUNCTION(scr_action_check_pressed));

}  // namespace

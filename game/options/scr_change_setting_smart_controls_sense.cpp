// The sensitivity shrinks the radius around the display's centre that smart controls keep the mouse
// in: the player's radius is 200 times this factor, 40000 / (v + 50) pixels. A sum of 0 counts as 1.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_change_setting_smart_controls_sense(const Script& s) {
    const double sum = s.Real(0) + 50;
    s.Set(Global<"smart_controls_sense">, 200 * (Equal(sum, 0.0) ? 1 : 1 / sum));
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_setting_smart_controls_sense, GAME_FUNCTION(scr_change_setting_smart_controls_sense));

}  // namespace

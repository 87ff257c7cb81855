// Resets the display device with vertical sync on or off and no anti-aliasing, on every change.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_change_setting_v_sync(const Script& s) {
    s.Call<"display_reset">(0, s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_setting_v_sync, GAME_FUNCTION(scr_change_setting_v_sync));

}  // namespace

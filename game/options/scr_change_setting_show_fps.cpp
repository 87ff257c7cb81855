// The frame-rate display is the runner's debug overlay.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_change_setting_show_fps(const Script& s) {
    s.Call<"show_debug_overlay">(s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_setting_show_fps, GAME_FUNCTION(scr_change_setting_show_fps));

}  // namespace

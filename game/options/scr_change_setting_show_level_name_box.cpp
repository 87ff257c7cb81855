// Carries the setting's validated value into the game; for now the value takes no effect.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_change_setting_show_level_name_box(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_change_setting_show_level_name_box, GAME_FUNCTION(scr_change_setting_show_level_name_box));

}  // namespace

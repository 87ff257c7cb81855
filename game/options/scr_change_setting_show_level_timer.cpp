// Whether the HUD draws the level timer.
#include "options/SettingApplier.h"

namespace {

using namespace game;

constexpr ScriptBody scr_change_setting_show_level_timer = StoreSetting<"enable_level_timer">;

GAME_SCRIPT_ASSET(scr_change_setting_show_level_timer, GAME_FUNCTION(scr_change_setting_show_level_timer));

}  // namespace

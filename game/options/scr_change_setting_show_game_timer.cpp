// Whether the HUD draws the game timer.
#include "options/SettingApplier.h"

namespace {

using namespace game;

constexpr ScriptBody scr_change_setting_show_game_timer = StoreSetting<"enable_game_timer">;

GAME_SCRIPT_ASSET(scr_change_setting_show_game_timer, GAME_FUNCTION(scr_change_setting_show_game_timer));

}  // namespace

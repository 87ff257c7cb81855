// Whether the HUD draws the level-name box.
#include "options/SettingApplier.h"

namespace {

using namespace game;

constexpr ScriptBody scr_change_setting_show_level_name_box = StoreSetting<"show_level_name_box">;

GAME_SCRIPT_ASSET(scr_change_setting_show_level_name_box, GAME_FUNCTION(scr_change_setting_show_level_name_box));

}  // namespace

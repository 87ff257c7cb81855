// Whether the HUD draws the death counter.
#include "options/SettingApplier.h"

namespace {

using namespace game;

constexpr ScriptBody scr_change_setting_show_death_counter = StoreSetting<"enable_death_counter">;

GAME_SCRIPT_ASSET(scr_change_setting_show_death_counter, GAME_FUNCTION(scr_change_setting_show_death_counter));

}  // namespace

// Whether the heat haze is wanted.
#include "options/SettingApplier.h"

namespace {

using namespace game;

constexpr ScriptBody scr_change_setting_heat_haze = StoreSetting<"option_heat">;

GAME_SCRIPT_ASSET(scr_change_setting_heat_haze, GAME_FUNCTION(scr_change_setting_heat_haze));

}  // namespace

// The camera scales its shake by this percentage whenever it shakes.
#include "options/SettingApplier.h"

namespace {

using namespace game;

constexpr ScriptBody scr_change_setting_screenshake = StoreSetting<"screenshake_value">;

GAME_SCRIPT_ASSET(scr_change_setting_screenshake, GAME_FUNCTION(scr_change_setting_screenshake));

}  // namespace

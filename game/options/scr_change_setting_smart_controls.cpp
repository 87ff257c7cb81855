// Whether the player's aim keeps the mouse near the display's centre.
#include "options/SettingApplier.h"

namespace {

using namespace game;

constexpr ScriptBody scr_change_setting_smart_controls = StoreSetting<"smart_controls">;

GAME_SCRIPT_ASSET(scr_change_setting_smart_controls, GAME_FUNCTION(scr_change_setting_smart_controls));

}  // namespace

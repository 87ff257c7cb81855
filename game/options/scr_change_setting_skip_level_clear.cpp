// Whether reaching the goal goes straight on; the player reads it when it is created.
#include "options/SettingApplier.h"

namespace {

using namespace game;

constexpr ScriptBody scr_change_setting_skip_level_clear = StoreSetting<"auto_skip_level_clear">;

GAME_SCRIPT_ASSET(scr_change_setting_skip_level_clear, GAME_FUNCTION(scr_change_setting_skip_level_clear));

}  // namespace

// Whether the game falls silent while its window has lost the focus.
#include "options/SettingApplier.h"

namespace {

using namespace game;

constexpr ScriptBody scr_change_setting_mute_on_focus_loss = StoreSetting<"mute_on_focus_loss">;

GAME_SCRIPT_ASSET(scr_change_setting_mute_on_focus_loss, GAME_FUNCTION(scr_change_setting_mute_on_focus_loss));

}  // namespace

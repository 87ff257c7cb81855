// The row that mutes the game while its window has lost the focus.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

constexpr ScriptBody scr_set_option_mute_on_focus_loss = SetOption<11>;
constexpr ScriptBody scr_get_option_mute_on_focus_loss = GetOption<11>;

GAME_SCRIPT_ASSET(scr_option_mute_on_focus_loss, GAME_FUNCTION(scr_set_option_mute_on_focus_loss), GAME_FUNCTION(scr_get_option_mute_on_focus_loss));

}  // namespace

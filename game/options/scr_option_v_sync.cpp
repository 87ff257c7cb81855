// The vertical-sync row.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 2 is v_sync, a flag that starts off; unlike the scale, it needs no offset.
constexpr ScriptBody scr_set_option_v_sync = SetOption<2>;
constexpr ScriptBody scr_get_option_v_sync = GetOption<2>;

GAME_SCRIPT_ASSET(scr_option_v_sync, GAME_FUNCTION(scr_set_option_v_sync), GAME_FUNCTION(scr_get_option_v_sync));

}  // namespace

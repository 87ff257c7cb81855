// The smart-controls row.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 15 is smart_controls, a flag that starts on; its sensitivity is a setting of its own,
// number 16.
constexpr ScriptBody scr_set_option_smart_controls = SetOption<15>;
constexpr ScriptBody scr_get_option_smart_controls = GetOption<15>;

GAME_SCRIPT_ASSET(scr_option_smart_controls, GAME_FUNCTION(scr_set_option_smart_controls), GAME_FUNCTION(scr_get_option_smart_controls));

}  // namespace

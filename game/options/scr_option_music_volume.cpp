// The music-volume slider.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

// Setting 8 is music_volume in kSettings; if that row moves, this index and the getter's must
// follow.
constexpr ScriptBody scr_set_option_music_volume = SetOption<8>;
constexpr ScriptBody scr_get_option_music_volume = GetOption<8>;

GAME_SCRIPT_ASSET(scr_option_music_volume, GAME_FUNCTION(scr_set_option_music_volume), GAME_FUNCTION(scr_get_option_music_volume));

}  // namespace

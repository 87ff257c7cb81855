// The music volume, a percentage: the playing track takes it at once under the pause ducking, and
// the next track starts at it.
#include "foundation/SoundGains.h"

namespace {

using namespace game;

Value scr_change_setting_music_volume(const Script& s) {
    s.Set(Global<"music_volume">, s.Real(0) / 100);
    ApplyMusicGain(s);
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_setting_music_volume, GAME_FUNCTION(scr_change_setting_music_volume));

}  // namespace

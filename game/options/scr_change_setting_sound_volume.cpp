// The effects volume, a percentage: every effect starts at it, and playing ones keep their gain.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_change_setting_sound_volume(const Script& s) {
    s.Set(Global<"sound_volume">, s.Real(0) / 100);
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_setting_sound_volume, GAME_FUNCTION(scr_change_setting_sound_volume));

}  // namespace

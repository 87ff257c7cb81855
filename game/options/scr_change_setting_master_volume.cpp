// The master volume, a percentage, is the mixer's master gain under the pause ducking.
#include "foundation/SoundGains.h"

namespace {

using namespace game;

Value scr_change_setting_master_volume(const Script& s) {
    s.Set(Global<"master_volume">, s.Real(0) / 100);
    ApplyMasterGain(s);
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_setting_master_volume, GAME_FUNCTION(scr_change_setting_master_volume));

}  // namespace

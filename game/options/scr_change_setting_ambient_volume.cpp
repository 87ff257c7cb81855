// The ambient volume, a percentage: the playing loop takes it at once under the pause ducking, and
// the next loop starts at it.
#include "foundation/SoundGains.h"

namespace {

using namespace game;

Value scr_change_setting_ambient_volume(const Script& s) {
    s.Set(Global<"ambient_volume">, s.Real(0) / 100);
    ApplyAmbientGain(s);
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_setting_ambient_volume, GAME_FUNCTION(scr_change_setting_ambient_volume));

}  // namespace

// A point on a sine wave between two values, by game time: duration is the period in seconds and
// offset the phase in whole periods.
#include "common/GameCode.h"

namespace {

using namespace game;

Value Wave(const Script& s) {
    const double from = s.Real(0), to = s.Real(1), duration = s.Real(2), offset = s.Real(3);
    const double amplitude = (to - from) * 0.5;
    const double tick = s.Get(Global<"game_tick">).Real();
    return from + amplitude + s.Call<"dsin">((tick / 60 / duration + offset) * 360).Real() * amplitude;
}

GAME_SCRIPT_ASSET(Wave, GAME_FUNCTION(Wave));

}  // namespace

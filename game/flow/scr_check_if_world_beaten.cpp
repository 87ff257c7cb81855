// Whether a world counts as beaten: its last normal level has been finished, whatever the others.
#include "flow/LevelStats.h"

namespace {

using namespace game;

constexpr int kLastLevel = 24;

Value scr_check_if_world_beaten(const Script& s) {
    return Value(!Equal(s.CallScript<"scr_get_levelstat">(s.Arg(0), kLastLevel, BEST_TIME), Value(-1)));
}

GAME_SCRIPT_ASSET(scr_check_if_world_beaten, GAME_FUNCTION(scr_check_if_world_beaten));

}  // namespace

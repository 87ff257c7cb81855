// Whether the slot has seen at least n deaths.
#include "flow/LevelStats.h"

namespace {

using namespace game;

Value scr_check_if_reached_deaths(const Script& s) {
    return Value(GreaterEqual(SlotValue(s, kSlotTotalDeaths), s.Arg(0)));
}

GAME_SCRIPT_ASSET(scr_check_if_reached_deaths, GAME_FUNCTION(scr_check_if_reached_deaths));

}  // namespace

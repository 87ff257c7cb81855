// Loads a slot and gives its total play time and total deaths; the slot stays loaded.
#include "flow/LevelStats.h"

namespace {

using namespace game;

Value scr_get_total_stats(const Script& s) {
    s.CallScript<"scr_load_savefile">(s.Arg(0));
    return s.CallScript<"Array">(SlotValue(s, kSlotTotalTime), SlotValue(s, kSlotTotalDeaths));
}

GAME_SCRIPT_ASSET(scr_get_total_stats, GAME_FUNCTION(scr_get_total_stats));

}  // namespace

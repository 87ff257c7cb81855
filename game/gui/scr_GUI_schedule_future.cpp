// Remembers one path for the menu of a room still to come, which loads it in its first pass; a
// later path replaces it.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_GUI_schedule_future(const Script& s) {
    s.Set(Global<"_GUI_next_element">, s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_GUI_schedule_future, GAME_FUNCTION(scr_GUI_schedule_future));

}  // namespace

// The game's named constants and colours are resolved where the code uses them, so neither
// function has anything left to do at run time; they stay callable because start-up calls them.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_colors(const Script&) { return Value(); }

Value scr_macros(const Script& s) {
    s.CallScript<"scr_colors">();
    return Value();
}

GAME_SCRIPT_ASSET(scr_colors, GAME_FUNCTION(scr_macros), GAME_FUNCTION(scr_colors));

}  // namespace

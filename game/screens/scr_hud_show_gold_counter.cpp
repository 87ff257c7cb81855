// Does nothing: the HUD counters show while the game is paused (scr_pause).
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_hud_show_gold_counter(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_hud_show_gold_counter, GAME_FUNCTION(scr_hud_show_gold_counter));

}  // namespace

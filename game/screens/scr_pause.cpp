// Stops the world for a menu: no game ticks, the HUD counters slide in, and the view behind the
// menu is darkened and blurred. The callers duck the audio where they want it.
#include "screens/PauseDress.h"

namespace {

using namespace game;

Value scr_pause(const Script& s) {
    pause::Dress(s, true, {0.5, 10, 0.2});
    return Value();
}

GAME_SCRIPT_ASSET(scr_pause, GAME_FUNCTION(scr_pause));

}  // namespace

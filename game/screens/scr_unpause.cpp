// Lets the world run again and takes the menu's dressing off the view: the counters go, and the
// darkening and the blur are cleared.
#include "screens/PauseDress.h"

namespace {

using namespace game;

Value scr_unpause(const Script& s) {
    pause::Dress(s, false, {0, 0, 0});
    return Value();
}

GAME_SCRIPT_ASSET(scr_unpause, GAME_FUNCTION(scr_unpause));

}  // namespace

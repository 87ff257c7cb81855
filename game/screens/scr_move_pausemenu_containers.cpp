// Shows the pause panel of a mode and sends the other three far off screen; a mode that names no
// panel hides all four.
#include "screens/PauseScreen.h"

#include <iterator>

namespace {

using namespace game;
using namespace game::pause_screen;

Value scr_move_pausemenu_containers(const Script& s) {
    for (const char* path : kPanelPaths) s.CallScript<"scr_set_pos_pausecontainer">(path, kHidden);
    const double mode = s.Arg(0).Real();
    for (int k = 0; k < int(std::size(kPanelPaths)); ++k) {
        if (mode == k) s.CallScript<"scr_set_pos_pausecontainer">(kPanelPaths[k], kShown);
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_move_pausemenu_containers, GAME_FUNCTION(scr_move_pausemenu_containers));

}  // namespace

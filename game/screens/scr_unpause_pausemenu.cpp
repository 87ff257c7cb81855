// Closes the pause menu: the game runs on with the player free and the audio at full.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_unpause_pausemenu(const Script& s) {
    s.CallScript<"scr_stop_replay">();
    s.CallScript<"scr_deactivate_menu">();
    s.CallScript<"scr_unpause">();
    s.CallScript<"scr_unfreeze_player">();
    s.CallScript<"scr_set_audio_reduce">(1, 1, 1);
    return Value();
}

GAME_SCRIPT_ASSET(scr_unpause_pausemenu, GAME_FUNCTION(scr_unpause_pausemenu));

}  // namespace

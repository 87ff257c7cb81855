// An empty script of the game: music starts through scr_set_music.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_play_music(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_play_music, GAME_FUNCTION(scr_play_music));

}  // namespace

// Places the level's decoration; rooms stay undecorated until the decoration exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_decoration(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_decoration, GAME_FUNCTION(scr_decoration));

}  // namespace

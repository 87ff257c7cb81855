// The pause menu builds itself when it opens; start-up has nothing to prepare for it.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_init_pausemenu(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_init_pausemenu, GAME_FUNCTION(scr_init_pausemenu));

}  // namespace

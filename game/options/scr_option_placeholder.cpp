// Accessors for a row that serves no setting: nothing is stored and the row reads 0.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_set_option_placeholder(const Script&) { return Value(); }

Value scr_get_option_placeholder(const Script&) { return Value(0); }

GAME_SCRIPT_ASSET(scr_option_placeholder, GAME_FUNCTION(scr_set_option_placeholder),
                  GAME_FUNCTION(scr_get_option_placeholder));

}  // namespace

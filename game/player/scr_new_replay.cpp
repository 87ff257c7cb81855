// Starts recording the run; runs go unrecorded until replays exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_new_replay(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_new_replay, GAME_FUNCTION(scr_new_replay));

}  // namespace

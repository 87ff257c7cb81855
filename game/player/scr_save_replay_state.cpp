// Stores this tick's record of the run for its replay; nothing is recorded until replays exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_save_replay_state(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_save_replay_state, GAME_FUNCTION(scr_save_replay_state));

}  // namespace

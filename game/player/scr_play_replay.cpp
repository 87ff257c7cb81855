// The next player plays the recording back instead of reading the controls.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_play_replay(const Script& s) {
    s.Set(Global<"replay">, true);
    return Value();
}

GAME_SCRIPT_ASSET(scr_play_replay, GAME_FUNCTION(scr_play_replay));

}  // namespace

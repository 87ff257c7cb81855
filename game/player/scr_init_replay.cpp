// No replay plays and none is recorded at start-up.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_init_replay(const Script& s) {
    s.Set(Global<"replay">, false);
    s.Set(Global<"replay_list">, -1);
    return Value();
}

GAME_SCRIPT_ASSET(scr_init_replay, GAME_FUNCTION(scr_init_replay));

}  // namespace

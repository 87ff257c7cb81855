// Starts an empty recording: every attempt at a level, the first and each after a death, replaces
// the one before, so only the attempt that reaches the goal is replayed.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kListKind = 2;

Value scr_new_replay(const Script& s) {
    const Value old = s.Get(Global<"replay_list">);
    if (s.Call<"ds_exists">(old, kListKind).Truth()) s.Call<"ds_list_destroy">(old);
    s.Set(Global<"replay_list">, s.Call<"ds_list_create">());
    return Value();
}

GAME_SCRIPT_ASSET(scr_new_replay, GAME_FUNCTION(scr_new_replay));

}  // namespace

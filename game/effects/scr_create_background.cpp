// One background picture of a room: sprite, scales, parallax factors, offsets, drift per level tick
// and animation frames per level tick, in that order.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kFields = 9;

Value scr_create_background(const Script& s) {
    const Value entry = s.Call<"array_create">(kFields);
    for (int i = 0; i < kFields; ++i) s.Call<"array_set">(entry, i, s.Arg(i));
    return entry;
}

GAME_SCRIPT_ASSET(scr_create_background, GAME_FUNCTION(scr_create_background));

}  // namespace

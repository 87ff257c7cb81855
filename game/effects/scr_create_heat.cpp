// Marks the level as one with heat.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_create_heat(const Script& s) {
    s.Set(Global<"heat">, true);
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_heat, GAME_FUNCTION(scr_create_heat));

}  // namespace

// True with the given probability.
#include "common/GameCode.h"

namespace {

using namespace game;

Value Chance(const Script& s) { return Greater(s.Real(0), s.Call<"random">(1).Real()); }

GAME_SCRIPT_ASSET(Chance, GAME_FUNCTION(Chance));

}  // namespace

// Hands its argument back unchanged.
#include "common/GameCode.h"

namespace {

using namespace game;

Value translate(const Script& s) { return s.Arg(0); }

GAME_SCRIPT_ASSET(translate, GAME_FUNCTION(translate));

}  // namespace

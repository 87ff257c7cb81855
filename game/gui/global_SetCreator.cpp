// Hands the creating element to the next element's Create.
#include "common/GameCode.h"

namespace {

using namespace game;

Value global_SetCreator(const Script& s) {
    s.Set(Global<"_creator">, s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(global_SetCreator, GAME_FUNCTION(global_SetCreator));

}  // namespace

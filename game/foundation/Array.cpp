// A new array holding the arguments in order.
#include "common/GameCode.h"

namespace {

using namespace game;

Value Array(const Script& s) {
    Value array = s.Call<"array_create">(s.argc);
    for (int i = 0; i < s.argc; ++i) array.SetAt(i, s.Arg(i));
    return array;
}

GAME_SCRIPT_ASSET(Array, GAME_FUNCTION(Array));

}  // namespace

// Runs a script with the elements of an array as its arguments: up to ten of them; with more, or
// with no array, the script runs with none. What the script returns is not passed on.
#include "common/GameCode.h"

#include <vector>

namespace {

using namespace game;

constexpr int kMostArguments = 10;

Value script_execute_array(const Script& s) {
    const Value arguments = s.Arg(1);
    const Value count = s.Call<"array_length">(arguments);
    std::vector<Value> call = {s.Arg(0)};
    for (int n = 0; n <= kMostArguments; ++n) {
        if (!Equal(count, Value(n))) continue;
        for (int i = 0; i < n; ++i) call.push_back(arguments.At(i));
        break;
    }
    s.CallBuiltin(Function<"script_execute">, call);
    return Value();
}

GAME_SCRIPT_ASSET(script_execute_array, GAME_FUNCTION(script_execute_array));

}  // namespace

// An array's elements as texts joined by ",": the runtime's text of the array without its
// brackets.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_array_to_string(const Script& s) {
    const Value text = s.Call<"string">(s.Arg(0));
    return s.Call<"string_copy">(text, 3, s.Call<"string_length">(text).Real() - 4);
}

GAME_SCRIPT_ASSET(scr_array_to_string, GAME_FUNCTION(scr_array_to_string));

}  // namespace

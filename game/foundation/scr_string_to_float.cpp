// Reads a number from a text the player typed: a minus sign in first place, the digits and the
// first point count; everything else is dropped and the digits around it are joined.
#include "common/GameCode.h"

#include <string>

namespace {

using namespace game;

Value scr_string_to_float(const Script& s) {
    const Value text = s.Arg(0);
    const int length = int(s.Call<"string_length">(text).Real());
    if (length == 0) return 0;
    std::string number = Equal(s.Call<"string_char_at">(text, 1), Value("-")) ? "-0" : "0";
    bool pointAllowed = true;
    for (int i = 1; i <= length; ++i) {
        const Value c = s.Call<"string_char_at">(text, i);
        if (pointAllowed && Equal(c, Value("."))) {
            number += ".";
            pointAllowed = false;
        } else {
            number += s.Call<"string_digits">(c).Text();
        }
    }
    return s.Call<"real">(number);
}

GAME_SCRIPT_ASSET(scr_string_to_float, GAME_FUNCTION(scr_string_to_float));

}  // namespace

// The characters of a text that occur among the allowed ones, in order, repeats kept.
#include "common/GameCode.h"

#include <string>

namespace {

using namespace game;

Value scr_string_filter(const Script& s) {
    const Value text = s.Arg(0), allowed = s.Arg(1);
    std::string kept;
    const int length = int(s.Call<"string_length">(text).Real());
    for (int i = 1; i <= length; ++i) {
        const Value c = s.Call<"string_char_at">(text, i);
        if (!Equal(s.Call<"string_pos">(c, allowed).Real(), 0)) kept += c.Text();
    }
    return kept;
}

GAME_SCRIPT_ASSET(scr_string_filter, GAME_FUNCTION(scr_string_filter));

}  // namespace

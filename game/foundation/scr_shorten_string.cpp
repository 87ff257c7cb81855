// The longest start of a text whose drawn width, in the current draw font, fits the width.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_shorten_string(const Script& s) {
    Value text = s.Call<"string">(s.Arg(0));
    const double width = s.Real(1);
    // The empty text is where shortening ends: no width (a negative one, say) can make it end later.
    while (!text.Text().empty() && Greater(s.Call<"string_width">(text).Real(), width)) {
        text = s.Call<"string_delete">(text, s.Call<"string_length">(text), 1);
    }
    return text;
}

GAME_SCRIPT_ASSET(scr_shorten_string, GAME_FUNCTION(scr_shorten_string));

}  // namespace

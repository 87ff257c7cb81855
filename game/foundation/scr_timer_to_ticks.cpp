// The tick count of a nine-character timer text "mm:ss.mmm", read at fixed positions; the
// characters at 3 and 6 are not examined and no field has a range limit.
#include "common/GameCode.h"

namespace {

using namespace game;

// The number that the characters at the positions (from 1) spell.
double Field(const Script& s, std::initializer_list<int> positions) {
    std::string digits;
    for (const int position : positions) {
        digits += s.Call<"string">(s.Call<"string_char_at">(s.Arg(0), position)).Text();
    }
    return s.Call<"real">(digits).Real();
}

Value scr_timer_to_ticks(const Script& s) {
    const double minutes = Field(s, {1, 2}), seconds = Field(s, {4, 5}), milliseconds = Field(s, {7, 8, 9});
    const double total = (minutes * 60 * 1000 + seconds * 1000) + milliseconds;
    return s.Call<"round">(total / 1000 * 60);
}

GAME_SCRIPT_ASSET(scr_timer_to_ticks, GAME_FUNCTION(scr_timer_to_ticks));

}  // namespace

// Fills a target-time list with placeholders, 99 minutes and 99 seconds each, for the levels of a
// world or for its secret levels.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kLevels = 25, kSecretLevels = 4;

void Fill(const Script& s, int count) {
    for (int i = 0; i < count; ++i) s.Call<"ds_list_add">(s.Arg(0), s.CallScript<"scr_timer_to_ticks">("99:99.000"));
}

Value scr_fill_times_temp(const Script& s) {
    Fill(s, kLevels);
    return Value();
}

Value scr_fill_times_secret_temp(const Script& s) {
    Fill(s, kSecretLevels);
    return Value();
}

GAME_SCRIPT_ASSET(scr_fill_times_temp, GAME_FUNCTION(scr_fill_times_temp), GAME_FUNCTION(scr_fill_times_secret_temp));

}  // namespace

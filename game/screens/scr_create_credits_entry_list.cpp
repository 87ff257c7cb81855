// A heading with a list of grey upper-case lines below it; the cursor comes back at the last line,
// or just below the heading when the list is empty.
#include "screens/CreditsText.h"

namespace {

using namespace game;

constexpr double kFirstGap = 4, kItemStep = 16;

Value scr_create_credits_entry_list(const Script& s) {
    const double x = s.Arg(0).Real();
    double y = s.Arg(1).Real();
    credits::Line(s, x, y, s.Arg(2), credits::kWhite, credits::kTitleFont);
    y += kFirstGap;
    const Value items = s.Arg(3);
    const double count = s.Call<"array_length">(items).Real();
    for (int i = 0; Less(i, count); ++i) {
        y += kItemStep;
        credits::Line(s, x, y, s.Call<"string_upper">(items.At(i)), credits::kGrey, credits::kBodyFont);
    }
    return y;
}

GAME_SCRIPT_ASSET(scr_create_credits_entry_list, GAME_FUNCTION(scr_create_credits_entry_list));

}  // namespace

// One credit: a white title with a grey upper-case line below it; the cursor comes back at the
// lower line.
#include "screens/CreditsText.h"

namespace {

using namespace game;

constexpr double kLineGap = 20;

Value scr_create_credits_entry(const Script& s) {
    const double x = s.Arg(0).Real(), y = s.Arg(1).Real() + kLineGap;
    credits::Line(s, x, y - kLineGap, s.Arg(2), credits::kWhite, credits::kTitleFont);
    credits::Line(s, x, y, s.Call<"string_upper">(s.Arg(3)), credits::kGrey, credits::kBodyFont);
    return y;
}

GAME_SCRIPT_ASSET(scr_create_credits_entry, GAME_FUNCTION(scr_create_credits_entry));

}  // namespace

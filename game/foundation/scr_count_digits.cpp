// The number of decimal digits of a whole number from 0 up.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

Value scr_count_digits(const Script& s) {
    const double n = s.Real(0);
    if (Equal(n, 0)) return 1;
    return std::floor(s.Call<"log10">(n).Real() + 1);
}

GAME_SCRIPT_ASSET(scr_count_digits, GAME_FUNCTION(scr_count_digits));

}  // namespace

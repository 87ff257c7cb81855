// The drawn width of a timer text with milliseconds on the HUD: 9 pixels a digit, 3 a separator.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

Value timeFormatSize(const Script& s) {
    const double time = s.Real(0);
    // A negative time shows no hours.
    const double hours = Less(time, 0) ? 0 : std::floor(std::floor(std::floor(time / 1000) / 60) / 60);
    if (Equal(hours, 0)) return 7 * 9 + 3 * 3;
    return (7 + s.CallScript<"scr_count_digits">(hours).Real()) * 9 + 3 * 4;
}

GAME_SCRIPT_ASSET(timeFormatSize, GAME_FUNCTION(timeFormatSize));

}  // namespace

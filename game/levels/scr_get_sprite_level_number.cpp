// The sprites that write a level's number (one per digit) or a secret level's letter on its
// button: noone for -1, and undefined for anything no button shows.
#include "common/GameCode.h"

#include <utility>

namespace {

using namespace game;

constexpr int kNoone = -4;
constexpr int kDigitSprites[] = {450, 539, 531, 552, 414, 52, 431, 310, 582, 93};
constexpr std::pair<const char*, int> kLetterSprites[] = {{"A", 336}, {"B", 101}, {"C", 90}, {"D", 289}};
constexpr int kHighestNumber = 25;

Value scr_get_sprite_level_number(const Script& s) {
    const Value level = s.Arg(0);
    if (Equal(level, Value(-1))) return Value(kNoone);
    for (int number = 0; number <= kHighestNumber; ++number) {
        if (!Equal(level, Value(number))) continue;
        if (number < 10) return s.CallScript<"Array">(kDigitSprites[number]);
        return s.CallScript<"Array">(kDigitSprites[number / 10], kDigitSprites[number % 10]);
    }
    for (const auto& [letter, sprite] : kLetterSprites) {
        if (Equal(level, Value(letter))) return s.CallScript<"Array">(sprite);
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_get_sprite_level_number, GAME_FUNCTION(scr_get_sprite_level_number));

}  // namespace

// One more gold in the slot, paid for a level's gold mark.
#include "flow/LevelStats.h"

namespace {

using namespace game;

Value scr_increment_currency_gold(const Script& s) {
    IncrementSlotField(s, kSlotCurrencyGold);
    return Value();
}

GAME_SCRIPT_ASSET(scr_increment_currency_gold, GAME_FUNCTION(scr_increment_currency_gold));

}  // namespace

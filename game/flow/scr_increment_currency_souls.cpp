// One more soul in the slot, paid for a level's collectable.
#include "flow/LevelStats.h"

namespace {

using namespace game;

Value scr_increment_currency_souls(const Script& s) {
    IncrementSlotField(s, kSlotCurrencySouls);
    return Value();
}

GAME_SCRIPT_ASSET(scr_increment_currency_souls, GAME_FUNCTION(scr_increment_currency_souls));

}  // namespace

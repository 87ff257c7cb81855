// One more secret key in the slot, paid for a level's key.
#include "flow/LevelStats.h"

namespace {

using namespace game;

Value scr_increment_secret_keys(const Script& s) {
    IncrementSlotField(s, kSlotSecretKeys);
    return Value();
}

GAME_SCRIPT_ASSET(scr_increment_secret_keys, GAME_FUNCTION(scr_increment_secret_keys));

}  // namespace

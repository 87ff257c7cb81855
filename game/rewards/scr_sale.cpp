// Whether the first potion colour of the slot is still to be sold, which the vending machine sells
// cheaper.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_sale(const Script& s) {
    const Value first = s.Call<"ds_list_find_value">(s.Get(Global<"list_skin_colors">), 0);
    return Equal(KeyName(s, LastUnlockedCosmetic(s, Colors())), KeyName(s, first));
}

GAME_SCRIPT_ASSET(scr_sale, GAME_FUNCTION(scr_sale));

}  // namespace

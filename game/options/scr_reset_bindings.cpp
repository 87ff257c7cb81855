// Puts every action back to its default bindings, saves them and refreshes every key-mapping row.
// Rebuilding the actions also empties the held states and makes the pad the controller again.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_reset_bindings(const Script& s) {
    s.CallScript<"scr_init_controls">();
    s.CallScript<"scr_save_controls">();
    // The rows are found by name: a game data file without the options screen has none.
    const Value rows = s.Call<"asset_get_index">("obj_optionmenu_choose_keymapping");
    if (GreaterEqual(rows.Real(), 0)) s.With(rows, [](const Code& row) { row.Call<"event_user">(8); });
    return Value();
}

GAME_SCRIPT_ASSET(scr_reset_bindings, GAME_FUNCTION(scr_reset_bindings));

}  // namespace

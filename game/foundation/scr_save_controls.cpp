// Writes every action's live bindings to "controls.ini", joined by ",".
#include "common/GameCode.h"

namespace {

using namespace game;

// Element 0 of an action is its key in the "controls" section and element 3 its live bindings, the
// same elements scr_load_controls uses when it reads the file back.
Value scr_save_controls(const Script& s) {
    s.Call<"ini_open">("controls.ini");
    for (int i = 0; Less(i, s.Get(Global<"actions_num">).Real()); ++i) {
        const Value action = s.Get(Global<"actions">).At(i);
        s.Call<"ini_write_string">("controls", action.At(0), s.CallScript<"scr_array_to_string">(action.At(3)));
    }
    s.Call<"ini_close">();
    return Value();
}

GAME_SCRIPT_ASSET(scr_save_controls, GAME_FUNCTION(scr_save_controls));

}  // namespace

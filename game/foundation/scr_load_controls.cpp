// Sets every action's live bindings from "controls.ini", or to its defaults when the file has no
// key for it. A part of a line that is no number is skipped, and a line gives at most 16 bindings,
// so a hand-edited file can neither stop the game nor make every step's polling long. A damaged
// file is set aside and written anew.
#include "foundation/IniFiles.h"

namespace {

using namespace game;

constexpr int kMostBindings = 16;

Value Bindings(const Script& s, const Value& text) {
    const Value parts = s.CallScript<"string_split_array">(text, ",");
    Value codes = s.Call<"array_create">(0);
    int count = 0;
    for (int i = 0; count < kMostBindings && Less(i, s.Call<"array_length">(parts).Real()); ++i) {
        const Value part = parts.At(i);
        if (IsNumberText(part)) codes.SetAt(count++, s.Call<"real">(part));
    }
    return codes;
}

Value scr_load_controls(const Script& s) {
    const auto read = [&] {
        for (int i = 0; Less(i, s.Get(Global<"actions_num">).Real()); ++i) {
            Value action = s.Get(Global<"actions">).At(i);
            if (s.Call<"ini_key_exists">("controls", action.At(0)).Truth()) {
                action.SetAt(3, Bindings(s, s.Call<"ini_read_string">("controls", action.At(0), "")));
            } else {
                action.SetAt(3, action.At(1));
            }
            s.SetAt(Global<"actions">, i, action);
        }
    };
    ReadIniFile(s, "controls.ini", read, [&] { s.CallScript<"scr_save_controls">(); });
    return Value();
}

GAME_SCRIPT_ASSET(scr_load_controls, GAME_FUNCTION(scr_load_controls));

}  // namespace

// Writes every setting's current value, as text, to "settings.ini".
#include "common/GameCode.h"

namespace {

using namespace game;

// Elements 0 and 1 of a record are the section and key under which scr_load_settings looks the
// setting up; element 6 is written, not the default in element 2.
Value scr_save_settings(const Script& s) {
    s.Call<"ini_open">("settings.ini");
    for (int i = 0; Less(i, s.Call<"array_length">(s.Get(Global<"settings">)).Real()); ++i) {
        const Value record = s.Get(Global<"settings">).At(i);
        s.Call<"ini_write_string">(record.At(0), record.At(1), s.Call<"string">(record.At(6)));
    }
    s.Call<"ini_close">();
    return Value();
}

GAME_SCRIPT_ASSET(scr_save_settings, GAME_FUNCTION(scr_save_settings));

}  // namespace

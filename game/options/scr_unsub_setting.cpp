// Removes the first subscriber entry of a setting that holds the script and the key; whether one
// was removed. Entries made by scr_sub_setting hold the script alone and match on it alone.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_unsub_setting(const Script& s) {
    const Value subscribers = s.Get(Global<"settings_subs">).At(int(s.Real(0)));
    if (Equal(subscribers, Value(-1))) return false;
    for (int i = 0; Less(i, s.Call<"ds_list_size">(subscribers).Real()); ++i) {
        const Value entry = s.Call<"ds_list_find_value">(subscribers, i);
        if (!Equal(entry.At(0), s.Arg(1))) continue;
        if (Greater(s.Call<"array_length">(entry).Real(), 1) && !Equal(entry.At(1), s.Arg(2))) continue;
        s.Call<"ds_list_delete">(subscribers, i);
        return true;
    }
    return false;
}

GAME_SCRIPT_ASSET(scr_unsub_setting, GAME_FUNCTION(scr_unsub_setting));

}  // namespace

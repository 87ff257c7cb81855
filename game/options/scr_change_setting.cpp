// Changes a setting: the value is validated against the setting's record, stored, and handed to
// every subscriber in subscription order, the apply script first. Saving is the caller's business.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_change_setting(const Script& s) {
    const int index = int(s.Real(0));
    Value record = s.Get(Global<"settings">).At(index);
    const Value value = s.CallScript<"scr_validate_setting">(record, s.Arg(1));
    record.SetAt(6, value);
    s.SetAt(Global<"settings">, index, record);

    const Value subscribers = s.Get(Global<"settings_subs">).At(index);
    if (Equal(subscribers, Value(-1))) return Value();
    // A subscriber may subscribe or unsubscribe others, so the size is read before every call.
    for (int i = 0; Less(i, s.Call<"ds_list_size">(subscribers).Real()); ++i) {
        const Value entry = s.Call<"ds_list_find_value">(subscribers, i);
        const Value argument[] = {value};
        s.CallScriptValue(entry.At(0), argument);
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_setting, GAME_FUNCTION(scr_change_setting));

}  // namespace

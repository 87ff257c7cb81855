// Appends a script to the subscribers of a setting, making the setting's list on first use.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_sub_setting(const Script& s) {
    const int index = int(s.Real(0));
    if (Equal(s.Get(Global<"settings_subs">).At(index), Value(-1))) {
        s.SetAt(Global<"settings_subs">, index, s.Call<"ds_list_create">());
    }
    s.Call<"ds_list_add">(s.Get(Global<"settings_subs">).At(index), s.CallScript<"Array">(s.Arg(1)));
    return Value();
}

GAME_SCRIPT_ASSET(scr_sub_setting, GAME_FUNCTION(scr_sub_setting));

}  // namespace

// Splits a text at a one-character separator (" " when none is given) into a new list of its
// parts. This script has the name of a runtime builtin; the game's calls reach the script.
#include "common/GameCode.h"

namespace {

using namespace game;

Value string_split(const Script& s) {
    const Value text = s.Arg(0);
    const double length = s.Call<"string_length">(text).Real();
    if (Equal(length, 0)) return s.Call<"ds_list_create">();
    const Value separator = s.argc > 1 ? s.Arg(1) : Value(" ");
    const Value list = s.Call<"ds_list_create">();
    int start = 1;
    for (int i = 1; i <= int(length); ++i) {
        if (!Equal(s.Call<"string_char_at">(text, i), separator)) continue;
        s.Call<"ds_list_add">(list, s.Call<"string_copy">(text, start, i - start));
        start = i + 1;
    }
    s.Call<"ds_list_add">(list, s.Call<"string_copy">(text, start, int(length) + 1 - start));
    return list;
}

GAME_SCRIPT_ASSET(string_split, GAME_FUNCTION(string_split));

}  // namespace

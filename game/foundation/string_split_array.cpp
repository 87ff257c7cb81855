// Splits a text at a one-character separator (" " when none is given) into a new array of its
// parts.
#include "common/GameCode.h"

namespace {

using namespace game;

Value string_split_array(const Script& s) {
    const Value text = s.Arg(0);
    const double length = s.Call<"string_length">(text).Real();
    Value parts = s.Call<"array_create">(0);
    if (Equal(length, 0)) return parts;
    const Value separator = s.argc > 1 ? s.Arg(1) : Value(" ");
    int start = 1, count = 0;
    for (int i = 1; i <= int(length); ++i) {
        if (!Equal(s.Call<"string_char_at">(text, i), separator)) continue;
        parts.SetAt(count++, s.Call<"string_copy">(text, start, i - start));
        start = i + 1;
    }
    parts.SetAt(count, s.Call<"string_copy">(text, start, int(length) + 1 - start));
    return parts;
}

GAME_SCRIPT_ASSET(string_split_array, GAME_FUNCTION(string_split_array));

}  // namespace

// Turns any value offered for a setting into the value the setting stores, by the setting's kind:
// a flag becomes a boolean, a number is clamped to the bounds present, a whole number clamped and
// then rounded, a text kept to the allowed characters and cut to the greatest length. Texts, as
// read from the settings file, are converted first. Nothing is refused.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kFlag = 0, kText = 1, kNumber = 2, kWhole = 3;

// A bound is present unless it is the empty text; a missing one leaves that side open.
Value Bound(const Value& bound, const Value& number) { return Equal(bound, Value("")) ? number : bound; }

Value Clamp(const Script& s, const Value& record, const Value& number) {
    return s.Call<"clamp">(number, Bound(record.At(4), number), Bound(record.At(5), number));
}

Value FilterText(const Script& s, const Value& record, Value text) {
    if (!Equal(record.At(4), Value(""))) text = s.CallScript<"scr_string_filter">(text, record.At(4));
    if (!Equal(record.At(5), Value(""))) text = s.Call<"string_copy">(text, 1, record.At(5));
    return text;
}

// A flag from a text: the number its digits form. A text without a digit, which only a hand-made
// file holds, keeps the setting's default rather than failing to convert.
Value FlagOfText(const Script& s, const Value& record, const Value& text) {
    const Value digits = s.Call<"string_digits">(text);
    if (Equal(digits, Value(""))) return record.At(2).Truth();
    return s.Call<"bool">(s.Call<"real">(digits));
}

Value scr_validate_setting(const Script& s) {
    const Value record = s.Arg(0), value = s.Arg(1);
    const double kind = record.At(3).Real();
    const bool text = value.IsString();
    if (Equal(kind, kFlag)) {
        if (text) return FlagOfText(s, record, value);
        return !value.IsUndefined() && value.Truth();
    }
    if (Equal(kind, kText)) return FilterText(s, record, text ? value : s.Call<"string">(value));
    const Value number = text ? s.CallScript<"scr_string_to_float">(value) : value;
    if (Equal(kind, kNumber)) return Clamp(s, record, number);
    if (Equal(kind, kWhole)) return s.Call<"round">(Clamp(s, record, number));
    return Value();
}

GAME_SCRIPT_ASSET(scr_validate_setting, GAME_FUNCTION(scr_validate_setting));

}  // namespace

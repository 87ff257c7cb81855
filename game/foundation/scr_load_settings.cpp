// Sets every setting from "settings.ini", or to its default when the file has no key for it,
// through the change pipeline, so each is validated and applied in table order. Numbers read from
// the file are kept to the ranges the options screen offers, so that a hand-edited file cannot ask
// for a hundredfold particle count or a gain beyond full volume. A damaged file is set aside and
// written anew.
#include "foundation/IniFiles.h"

namespace {

using namespace game;

constexpr int kLanguage = 19, kLanguages = 10;

struct FileRange {
    int setting;
    double low, high;
};

const FileRange kFileRanges[] = {
    {3, 0, 200},  {4, 0, 200},  {7, 0, 100},  {8, 0, 100},  {9, 0, 100},
    {10, 0, 100}, {16, 0, 400}, {17, 0, 200},
};

// The value of the setting's text from the file, validated and kept within the offered range.
Value FromFile(const Script& s, int setting, const Value& record, const Value& text) {
    const Value value = s.CallScript<"scr_validate_setting">(record, text);
    if (setting == kLanguage) {
        const bool known = Less(-1, value.Real()) && Less(value.Real(), kLanguages);
        return known ? value : Value(0);
    }
    for (const FileRange& range : kFileRanges) {
        if (range.setting == setting) return s.Call<"clamp">(value, range.low, range.high);
    }
    return value;
}

Value scr_load_settings(const Script& s) {
    const auto read = [&] {
        for (int i = 0; Less(i, s.Call<"array_length">(s.Get(Global<"settings">)).Real()); ++i) {
            const Value record = s.Get(Global<"settings">).At(i);
            if (s.Call<"ini_key_exists">(record.At(0), record.At(1)).Truth()) {
                const Value text = s.Call<"ini_read_string">(record.At(0), record.At(1), "");
                s.CallScript<"scr_change_setting">(i, FromFile(s, i, record, text));
            } else {
                s.CallScript<"scr_change_setting">(i, record.At(2));
            }
        }
    };
    ReadIniFile(s, "settings.ini", read, [&] { s.CallScript<"scr_save_settings">(); });
    return Value();
}

GAME_SCRIPT_ASSET(scr_load_settings, GAME_FUNCTION(scr_load_settings));

}  // namespace

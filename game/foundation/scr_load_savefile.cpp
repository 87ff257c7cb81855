// Fills the slot record from a slot's file, or from a buffer of a slot file's bytes. Every load
// starts from a new slot's values, so that nothing of a slot loaded before leaks into this one; a
// slot file that cannot be read (also one whose level map is damaged) is set aside and leaves the
// record as a new slot, and the save-file screen then shows the slot as empty.
#include "foundation/SaveRecord.h"

#include <string>
#include <vector>

namespace {

using namespace game;

constexpr int kLevelsField = 1;
constexpr int kStatEntrySize = 8;

bool IsStatEntry(const Code& code, const Value& entry) {
    return code.Call<"is_array">(entry).Truth() && code.Call<"array_length">(entry).Real() == kStatEntrySize;
}

enum class Levels { Sound, Repaired, Damaged };

// Replaces every level stat entry that is not an array of eight by the new slot's entry for that
// level (or a fresh one). Levels are keyed by text: a key of another kind marks the map as damaged,
// and so does a walk that does not end after one step per entry, which such a key can cause (the
// map finds the key it steps from by comparing values, and a number equals the text it parses as).
Levels RepairLevelEntries(const Code& code, const Value& defaultLevels) {
    const Value levels = ReadFieldMap(code, SlotRecord(), kLevelsField);
    const int size = int(code.Call<"ds_map_size">(levels).Real());
    std::vector<Value> keys;
    Value next = code.Call<"ds_map_find_first">(levels);
    for (; !next.IsUndefined() && next.IsString() && int(keys.size()) < size;
         next = code.Call<"ds_map_find_next">(levels, next)) {
        keys.push_back(next);
    }
    if (!next.IsUndefined()) {
        code.Call<"ds_map_destroy">(levels);
        return Levels::Damaged;
    }
    const Value defaults = code.Call<"ds_map_create">();
    code.Call<"ds_map_read">(defaults, defaultLevels);
    bool repaired = false;
    for (const Value& key : keys) {
        if (IsStatEntry(code, code.Call<"ds_map_find_value">(levels, key))) continue;
        Value entry = code.Call<"ds_map_find_value">(defaults, key);
        if (!IsStatEntry(code, entry)) entry = code.CallScript<"Array">(-1, 0, 0, false, false, false, false, false);
        code.Call<"ds_map_set">(levels, key, entry);
        repaired = true;
    }
    code.Call<"ds_map_destroy">(defaults);
    if (repaired) {
        StoreFieldMap(code, SlotRecord(), kLevelsField, levels);
    } else {
        code.Call<"ds_map_destroy">(levels);
    }
    return repaired ? Levels::Repaired : Levels::Sound;
}

Value scr_load_savefile(const Script& s) {
    const Value argument = s.Arg(0);
    const Value source = argument.IsString() ? Value(argument.Text() + ".sav") : argument;
    s.CallScript<"scr_new_savefile">();
    const Value defaultLevels = s.Get(Global<"savefile">).At(kLevelsField);
    LoadOutcome outcome = LoadRecord(s, SlotRecord(), source);
    if (!outcome.loaded) return Value();
    const Levels levels = RepairLevelEntries(s, defaultLevels);
    if (levels == Levels::Damaged) {
        SetAside(s, source);
        s.CallScript<"scr_new_savefile">();
        return Value();
    }
    if (levels == Levels::Repaired) outcome.repaired.push_back("levels");
    ReportRepairs(s, source, outcome.repaired);
    return Value();
}

GAME_SCRIPT_ASSET(scr_load_savefile, GAME_FUNCTION(scr_load_savefile));

}  // namespace

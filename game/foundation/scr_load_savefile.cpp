// Fills the slot record from a slot's file, or from a buffer of a slot file's bytes. Every load
// starts from a new slot's values, so that nothing of a slot loaded before leaks into this one; a
// slot file that cannot be read leaves the record as a new slot, and the save-file screen then
// shows the slot as empty.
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

// Replaces every level stat entry that is not an array of eight by the new slot's entry for that
// level (or a fresh one). Whether any was replaced.
bool RepairLevelEntries(const Code& code, const Value& defaultLevels) {
    const Value levels = ReadFieldMap(code, SlotRecord(), kLevelsField);
    std::vector<Value> keys;
    for (Value key = code.Call<"ds_map_find_first">(levels); !key.IsUndefined();
         key = code.Call<"ds_map_find_next">(levels, key)) {
        keys.push_back(key);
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
    return repaired;
}

Value scr_load_savefile(const Script& s) {
    const Value argument = s.Arg(0);
    const Value source = argument.IsString() ? Value(argument.Text() + ".sav") : argument;
    s.CallScript<"scr_new_savefile">();
    const Value defaultLevels = s.Get(Global<"savefile">).At(kLevelsField);
    LoadOutcome outcome = LoadRecord(s, SlotRecord(), source);
    if (!outcome.loaded) return Value();
    if (RepairLevelEntries(s, defaultLevels)) outcome.repaired.push_back("levels");
    ReportRepairs(s, source, outcome.repaired);
    return Value();
}

GAME_SCRIPT_ASSET(scr_load_savefile, GAME_FUNCTION(scr_load_savefile));

}  // namespace

// Fills the global record from the global save file, starting from a new global save's values. A
// file that cannot be read gives way to a new global save, written at once so that the file
// exists again; a chosen skin or colour that is no unlocked catalogue entry, which only a
// hand-edited file holds, falls back to the first entry.
#include "foundation/SaveRecord.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace game;

struct Selection {
    int field;
    const GlobalName& catalogue;
    const GlobalName& unlockedCheck;  // the script that checks a key in the global save
};

const Selection kSelections[] = {
    {1, Global<"list_skin_sprites">, Global<"scr_check_skin_unlocked_global">},
    {2, Global<"list_skin_colors">, Global<"scr_check_potion_color_unlocked_global">},
};

bool NamesUnlockedEntry(const Code& code, const Selection& selection, const Value& position) {
    if (code.Call<"typeof">(position).Text() != "number") return false;
    const double index = position.Real();
    const Value list = code.Get(selection.catalogue);
    if (!(index >= 0 && index < code.Call<"ds_list_size">(list).Real()) || std::floor(index) != index) return false;
    const Value key = code.GetOn(code.Call<"ds_list_find_value">(list, position), Var<"key_name">);
    const Value args[] = {key};
    return code.CallScriptValue(code.Get(selection.unlockedCheck), args).Truth();
}

Value scr_load_savefile_global(const Script& s) {
    const Value file = s.Get(Global<"savefile_global_filename">);
    s.CallScript<"scr_new_savefile_global">();
    LoadOutcome outcome = LoadRecord(s, GlobalRecord(), file);
    if (!outcome.loaded) {
        s.CallScript<"scr_save_savefile_global">();
        return Value();
    }
    const Value names = s.Get(Global<"savefile_global_names">);
    for (const Selection& selection : kSelections) {
        if (NamesUnlockedEntry(s, selection, s.Get(Global<"savefile_global">).At(selection.field))) continue;
        s.SetAt(Global<"savefile_global">, selection.field, 0);
        outcome.repaired.push_back(names.At(selection.field).Text());
    }
    ReportRepairs(s, file, outcome.repaired);
    return Value();
}

GAME_SCRIPT_ASSET(scr_load_savefile_global, GAME_FUNCTION(scr_load_savefile_global));

}  // namespace

/*
 * Files download answers in the controller's maps by request kind, and builds board names. An
 * answer must pass the id, status and shape tests in turn before it replaces the stored entries,
 * so a late answer to an earlier call changes nothing.
 */
#include "rewards/Leaderboards.h"

namespace game {

Value ControllerMap(const Code& code, const VariableName& map) {
    return code.GetOn(code.Get(Global<"steam_controller">), map);
}

void StoreDownloadAnswer(const Code& code, LeaderboardRequest kind) {
    const Value answer = code.Get(BuiltinVar<"async_load">);
    const Value id = code.Call<"ds_map_find_value">(answer, "id");
    if (!Equal(id, code.Call<"ds_map_find_value">(ControllerMap(code, Var<"steam_id_map">), int(kind)))) return;
    if (Equal(code.Call<"ds_map_find_value">(answer, "status"), Value(0))) return;
    const Value document = code.Call<"json_parse">(code.Call<"ds_map_find_value">(answer, "entries"));
    // Readers rely on an array once anything is stored: a document of another shape stores nothing.
    if (!code.Call<"is_struct">(document).Truth()) return;
    const Value entries = code.Call<"variable_struct_get">(document, "entries");
    if (!code.Call<"is_array">(entries).Truth()) return;
    code.Call<"ds_map_set">(ControllerMap(code, Var<"steam_object_map">), int(kind), entries);
}

Value LeaderboardLevelName(const Script& s, const std::string& prefix) {
    const Value world = s.Arg(0), level = s.Arg(1);
    const std::string number = s.Call<"string">(world.Real() + 1).Text() + "-";
    // A secret level's value is used as it stands, while a numbered one is raised by 1: world 2
    // gives "3-B" for level "B" and "3-1" for level 0.
    if (s.CallScript<"scr_check_if_secret_level">(level).Truth()) return prefix + number + level.Text();
    return prefix + number + s.Call<"string">(level.Real() + 1).Text();
}

}  // namespace game

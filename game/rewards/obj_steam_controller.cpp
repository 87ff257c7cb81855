// The leaderboard controller: one persistent instance from start-up on. It ties each kind of
// request to the script that makes its call, keeps the id of the call of each kind accepted last
// and the answer stored last, pumps the online service once a frame and hands its answers on.
#include "rewards/Leaderboards.h"
#include "data/structures/DSValue.h"

namespace {

using namespace game;

constexpr int kNone = -1;

// The executor of each kind, by the name of its script.
constexpr const char* kExecutors[] = {
    "scr_execute_upload_score",
    "scr_execute_download_scores",
    "scr_execute_download_scores_around_user",
    "scr_execute_download_leaderboard_entry_count",
    "scr_execute_download_friends",
};

Value MapOfEveryKind(const Code& code, const auto& valueOf) {
    const Value map = code.Call<"ds_map_create">();
    for (int kind = kUploadScore; kind <= kDownloadFriends; ++kind) code.Call<"ds_map_add">(map, kind, valueOf(kind));
    return map;
}

void ControllerCreate(const Code& code) {
    code.Set(Global<"steam_controller">, code.GetOn(Value(-1), BuiltinVar<"id">));
    code.Set(Var<"upload_ID">, kNone);
    code.Set(Var<"steam_id_map">, MapOfEveryKind(code, [](int) { return Value(kNone); }));
    code.Set(Var<"steam_script_map">, MapOfEveryKind(code, [&code](int kind) {
                 return code.Call<"asset_get_index">(kExecutors[kind]);
             }));
    code.Set(Var<"steam_object_map">, MapOfEveryKind(code, [](int) { return Value(kNone); }));
}

// The service's pump: its answers become Async Steam events only through it.
void ControllerEndStep(const Code& code) { code.Call<"steam_update">(); }

// Upload answers go to their handler; download answers to the three download handlers, of which
// only the one whose kind recorded the answer's id acts. The entry-count answer is not routed.
void ControllerAsyncSteam(const Code& code) {
    const Value type = code.Call<"ds_map_find_value">(code.Get(BuiltinVar<"async_load">), "event_type");
    if (Equal(type, Value("leaderboard_upload"))) {
        code.CallScript<"scr_async_leaderboard_upload_score">();
    } else if (Equal(type, Value("leaderboard_download"))) {
        code.CallScript<"scr_async_leaderboard_download_scores">();
        code.CallScript<"scr_async_leaderboard_download_scores_around_user">();
        code.CallScript<"scr_async_leaderboard_download_scores_friends">();
    }
}

void ControllerGameEnd(const Code& code) { code.Call<"steam_shutdown">(); }

void ControllerCleanUp(const Code& code) {
    for (const VariableName* name : {&Var<"steam_id_map">, &Var<"steam_script_map">, &Var<"steam_object_map">}) {
        const Value map = code.Get(*name);
        if (code.Call<"ds_exists">(map, DS_TYPE_MAP).Truth()) code.Call<"ds_map_destroy">(map);
    }
}

GAME_OBJECT(obj_steam_controller, GAME_HANDLER(Create_0, ControllerCreate), GAME_HANDLER(Step_2, ControllerEndStep),
            GAME_HANDLER(Other_69, ControllerAsyncSteam), GAME_HANDLER(Other_3, ControllerGameEnd),
            GAME_HANDLER(CleanUp_0, ControllerCleanUp));

}  // namespace

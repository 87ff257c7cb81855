// The leaderboard screen's download button and the parent of the other three: its click asks for
// the entries around the user, and the button that asked turns the answer into rows.
#include "demo/Buffers.h"
#include "demo/LeaderboardDemo.h"

namespace {

using namespace game;

constexpr int kRowX = 800, kFirstRowY = 110, kRowStep = 120;

void DownloadCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"request">, -4);
}

Value AskAroundUser(const Code& code) {
    return code.Call<"steam_download_scores_around_user">(demo::kLeaderboard, -4, 4);
}

// An entry's details as "<text> (<byte>)": the block's first byte and the text after it; empty
// when the entry has none.
Value DetailsText(const Code& code, const Value& data) {
    if (data.IsUndefined()) return "";
    const Value block = code.Call<"buffer_base64_decode">(data);
    const Value byte = code.Call<"buffer_read">(block, demo::kU8);
    const Value text = code.Call<"buffer_read">(block, demo::kString);
    code.Call<"buffer_delete">(block);
    return code.Call<"string">(text).Text() + " (" + code.Call<"string">(byte).Text() + ")";
}

void DownloadAsync(const Code& code) {
    const Value answer = code.Get(BuiltinVar<"async_load">);
    if (!Equal(code.Call<"ds_map_find_value">(answer, "event_type"), Value("leaderboard_download")) ||
        !Equal(code.Call<"ds_map_find_value">(answer, "id"), code.Get(Var<"request">)) ||
        !code.Call<"ds_map_find_value">(answer, "num_entries").Truth()) {
        return;
    }
    const Value decoded = code.Call<"json_decode">(code.Call<"ds_map_find_value">(answer, "entries"));
    // A text that is no JSON object decodes to a map holding only "default".
    if (!code.Call<"ds_map_exists">(decoded, "default").Truth()) {
        const Value list = code.Call<"ds_map_find_value">(decoded, "entries");
        const Value count = code.Call<"ds_list_size">(list);
        for (int i = 0; Less(Value(i), count); ++i) {
            const Value entry = code.Call<"ds_list_find_value">(list, i);
            const Value row = code.Call<"instance_create_depth">(kRowX, kFirstRowY + kRowStep * i, 0, demo::kLeaderboardEntry);
            code.SetOn(row, Var<"rank">, code.Call<"ds_map_find_value">(entry, "rank"));
            code.SetOn(row, Var<"score_">, code.Call<"ds_map_find_value">(entry, "score"));
            code.SetOn(row, Var<"name">, code.Call<"ds_map_find_value">(entry, "name"));
            code.SetOn(row, Var<"userID">, code.Call<"ds_map_find_value">(entry, "userID"));
            code.SetOn(row, Var<"data">, DetailsText(code, code.Call<"ds_map_find_value">(entry, "data")));
        }
    }
    code.Call<"ds_map_destroy">(decoded);
}

GAME_OBJECT(Obj_Steam_Leaderboard_Download, GAME_HANDLER(Create_0, DownloadCreate),
            GAME_HANDLER(Mouse_7, demo::DownloadReleased<AskAroundUser>), GAME_HANDLER(Other_69, DownloadAsync));

}  // namespace

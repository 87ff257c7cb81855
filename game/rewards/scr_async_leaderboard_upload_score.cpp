// Logs the answer to the upload accepted last: where it went, with which score, whether it
// improved the board and whether it succeeded. Nothing is stored, and answers to earlier uploads
// are ignored.
#include "rewards/Leaderboards.h"

#include <string>

namespace {

using namespace game;

Value scr_async_leaderboard_upload_score(const Script& s) {
    const Value answer = s.Get(BuiltinVar<"async_load">);
    const auto read = [&](const char* key) { return s.Call<"ds_map_find_value">(answer, key); };
    const auto text = [&](const Value& value) { return s.Call<"string">(value).Text(); };
    const Value postId = read("post_id");
    if (!Equal(postId, s.Call<"ds_map_find_value">(ControllerMap(s, Var<"steam_id_map">), int(kUploadScore)))) {
        return Value();
    }
    const Value board = read("lb_name"), success = read("success"), score = read("score"), updated = read("updated");
    s.Call<"show_debug_message">("leaderboard post ID:" + text(postId) + " to lb:" + text(board) +
                                 " with score:" + text(score) + " updated=" + text(updated));
    s.Call<"show_debug_message">(success.Truth() ? "- Succeeded" : "- Failed");
    return Value();
}

GAME_SCRIPT_ASSET(scr_async_leaderboard_upload_score, GAME_FUNCTION(scr_async_leaderboard_upload_score));

}  // namespace

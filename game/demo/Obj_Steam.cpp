// The demo's controller: one instance that opens the main screen once the online service reports
// itself started, pumps the service every step, writes every answer to the console, tells of cloud
// file changes in a message, restarts the game on R and shuts the service down when the game ends.
#include "common/GameCode.h"

#include <string>

namespace {

using namespace game;

constexpr int kMainScreenRoom = 140;

void SteamCreate(const Code& code) {
    code.Set(Var<"is_game_restarting">, false);
    code.Call<"randomize">();
    // Asked once: a service that starts later does not move the demo on (R restarts the game).
    if (code.Call<"steam_initialised">().Truth()) code.Call<"room_goto">(kMainScreenRoom);
}

void SteamStep(const Code& code) { code.Call<"steam_update">(); }

void Say(const Code& code, const std::string& line) { code.Call<"show_debug_message">(line); }

// The pending cloud file changes, each on the console and all of them in one message.
void ReportCloudChanges(const Code& code) {
    Say(code, "Dynamic Steam Cloud callback ...");
    std::string summary = "Dynamic Cloud Sync:\n";
    const Value count = code.Call<"steam_get_local_file_change_count">();
    const std::string countText = code.Call<"string">(count).Text();
    Say(code, "We have " + countText + " changes");
    summary += countText + " changes";
    for (int i = 0; Less(Value(i), count); ++i) {
        const std::string change = code.Call<"json_stringify">(code.Call<"steam_get_local_file_change">(i)).Text();
        const std::string index = code.Call<"string">(i).Text();
        Say(code, "Change[" + index + "] = " + change);
        summary += "\n" + index + " = " + change;
    }
    Say(code, "Done.");
    code.Call<"show_message_async">(summary);
}

void SteamAsync(const Code& code) {
    const Value answer = code.Get(BuiltinVar<"async_load">);
    Say(code, "Steam ASYNC: " + code.Call<"json_encode">(answer).Text());
    const Value type = code.Call<"ds_map_find_value">(answer, "event_type");
    if (Equal(type, Value("remote_storage_local_file_change"))) ReportCloudChanges(code);
    if (Equal(type, Value("playback_status_has_changed"))) Say(code, "playback_change_detected");
}

// A restart keeps the service running for the game that follows.
void SteamGameEnd(const Code& code) {
    if (Equal(code.Get(Var<"is_game_restarting">), Value(false))) code.Call<"steam_shutdown">();
}

void SteamDrawGui(const Code& code) {
    if (code.Call<"steam_initialised">().Truth()) return;
    code.Call<"draw_set_halign">(1);
    code.Call<"draw_set_valign">(1);
    code.Call<"draw_text_transformed">(code.Get(BuiltinVar<"room_width">).Real() / 2,
                                       code.Get(BuiltinVar<"room_height">).Real() / 2,
                                       "You are not logged in to steam!!", 2, 2, 0);
}

void SteamKeyR(const Code& code) {
    code.Set(Var<"is_game_restarting">, true);
    code.Call<"game_restart">();
}

GAME_OBJECT(Obj_Steam, GAME_HANDLER(Create_0, SteamCreate), GAME_HANDLER(Step_0, SteamStep),
            GAME_HANDLER(Other_69, SteamAsync), GAME_HANDLER(Other_3, SteamGameEnd),
            GAME_HANDLER(Draw_64, SteamDrawGui), GAME_HANDLER(KeyPress_82, SteamKeyR));

}  // namespace

#pragma once

// The leaderboard screen's buttons: every call names the same board; an upload is logged with its
// request id, and a download's buttons share the answer handler of Obj_Steam_Leaderboard_Download.
#include "common/GameCode.h"

#include <string>

namespace game::demo {

inline constexpr const char* kLeaderboard = "TVLeaderboard_10/29/21--";
inline constexpr int kLeaderboardEntry = 279;

// Writes the upload's request id to the console after the upload that gave it.
template <Value (*Send)(const Code& code)>
void UploadReleased(const Code& code) {
    code.Call<"show_debug_message">("POST steam_create_leaderboard");
    code.Set(Var<"upload_ID">, Send(code));
    code.Call<"show_debug_message">("upload_ID: " + code.Call<"string">(code.Get(Var<"upload_ID">)).Text());
}

// A download asked for: its request id kept, the rows shown so far gone at once.
template <Value (*Ask)(const Code& code)>
void DownloadReleased(const Code& code) {
    code.Set(Var<"request">, Ask(code));
    code.With(Value(kLeaderboardEntry), [](const Code& row) { row.Call<"instance_destroy">(); });
}

}  // namespace game::demo

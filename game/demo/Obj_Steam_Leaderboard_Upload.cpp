// The leaderboard screen's "Score" button: a random score uploaded, replacing the user's entry.
#include "demo/LeaderboardDemo.h"

namespace {

using namespace game;

void UploadCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, "Score");
    code.Set(Var<"upload_ID">, -4);
}

Value SendScore(const Code& code) {
    return code.Call<"steam_upload_score_ext">(demo::kLeaderboard, code.Call<"irandom">(1000), true);
}

GAME_OBJECT(Obj_Steam_Leaderboard_Upload, GAME_HANDLER(Create_0, UploadCreate),
            GAME_HANDLER(Mouse_7, demo::UploadReleased<SendScore>));

}  // namespace

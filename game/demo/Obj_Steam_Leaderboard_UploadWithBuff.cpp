// The leaderboard screen's "Score + Data" button: a random score uploaded with a details block of
// a random byte and a line naming the user.
#include "demo/Buffers.h"
#include "demo/LeaderboardDemo.h"

namespace {

using namespace game;

constexpr int kDetailsSize = 256;

void UploadWithBuffCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, "Score + Data");
    code.Set(Var<"upload_ID">, -4);
}

Value SendScoreWithDetails(const Code& code) {
    const Value details = code.Call<"buffer_create">(kDetailsSize, demo::kBufferFixed, 1);
    code.Call<"buffer_write">(details, demo::kU8, code.Call<"irandom">(100));
    code.Call<"buffer_write">(details, demo::kString, code.Call<"steam_get_persona_name">().Text() + " was here :)");
    const Value id = code.Call<"steam_upload_score_buffer_ext">(demo::kLeaderboard, code.Call<"irandom">(1000), details, true);
    code.Call<"buffer_delete">(details);
    return id;
}

GAME_OBJECT(Obj_Steam_Leaderboard_UploadWithBuff, GAME_HANDLER(Create_0, UploadWithBuffCreate),
            GAME_HANDLER(Mouse_7, demo::UploadReleased<SendScoreWithDetails>));

}  // namespace

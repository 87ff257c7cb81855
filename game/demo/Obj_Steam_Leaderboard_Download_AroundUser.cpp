// The leaderboard screen's "Around User" button: asks for the entries around the user.
#include "demo/DemoButton.h"
#include "demo/LeaderboardDemo.h"

namespace {

using namespace game;

Value AskAroundUser(const Code& code) { return code.Call<"steam_download_scores_around_user">(demo::kLeaderboard, -4, 4); }

GAME_OBJECT(Obj_Steam_Leaderboard_Download_AroundUser, GAME_HANDLER(Create_0, demo::LabelledButtonCreate<"Around User">),
            GAME_HANDLER(Mouse_7, demo::DownloadReleased<AskAroundUser>));

}  // namespace

// The leaderboard screen's "Friends" button: asks for the user's friends' entries.
#include "demo/DemoButton.h"
#include "demo/LeaderboardDemo.h"

namespace {

using namespace game;

Value AskFriends(const Code& code) { return code.Call<"steam_download_friends_scores">(demo::kLeaderboard); }

GAME_OBJECT(Obj_Steam_Leaderboard_Download_Friends, GAME_HANDLER(Create_0, demo::LabelledButtonCreate<"Friends">),
            GAME_HANDLER(Mouse_7, demo::DownloadReleased<AskFriends>));

}  // namespace

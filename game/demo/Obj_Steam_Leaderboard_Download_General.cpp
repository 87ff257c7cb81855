// The leaderboard screen's "General" button: asks for the board's first ten entries.
#include "demo/DemoButton.h"
#include "demo/LeaderboardDemo.h"

namespace {

using namespace game;

Value AskGeneral(const Code& code) { return code.Call<"steam_download_scores">(demo::kLeaderboard, 1, 10); }

GAME_OBJECT(Obj_Steam_Leaderboard_Download_General, GAME_HANDLER(Create_0, demo::LabelledButtonCreate<"General">),
            GAME_HANDLER(Mouse_7, demo::DownloadReleased<AskGeneral>));

}  // namespace

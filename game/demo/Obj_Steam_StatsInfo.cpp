// The statistics screen's panel: every frame, whether the stats are ready and the five stats'
// values as the service reports them.
#include "demo/DemoButton.h"
#include "demo/ReadOut.h"

namespace {

using namespace game;

const demo::ReadOutLine kLines[] = {
    {"steam_stats_ready: ", &Function<"steam_stats_ready">},
    {"NumGames: ", &Function<"steam_get_stat_int">, "NumGames"},
    {"NumWins: ", &Function<"steam_get_stat_int">, "NumWins"},
    {"NumLosses: ", &Function<"steam_get_stat_int">, "NumLosses"},
    {"FeetTraveled: ", &Function<"steam_get_stat_float">, "FeetTraveled"},
    {"AverageSpeed: ", &Function<"steam_get_stat_float">, "AverageSpeed"},
};

// The settings are left as they are for whatever draws next.
void StatsInfoDraw(const Code& code) {
    demo::SetTextAlignment(code);
    demo::DrawReadOut(code, kLines);
}

GAME_OBJECT(Obj_Steam_StatsInfo, GAME_HANDLER(Draw_0, StatsInfoDraw));

}  // namespace

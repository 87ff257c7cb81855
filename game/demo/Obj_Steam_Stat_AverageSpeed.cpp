// The statistics screen's "Average Speed" button: one random sample of the average-rate stat, an
// amount below 1000 counted over a length of time below 2000.
#include "demo/StatButton.h"

namespace {

using namespace game;

void AverageSpeedReleased(const Code& code) {
    const Value amount = code.Call<"random">(1000);
    const Value length = code.Call<"random">(2000);
    code.Call<"steam_set_stat_avg_rate">(code.Get(Var<"stat">), amount, length);
}

GAME_OBJECT(Obj_Steam_Stat_AverageSpeed,
            GAME_HANDLER(Create_0, (demo::StatButtonCreate<"Average Speed", "AverageSpeed">)),
            GAME_HANDLER(Mouse_7, AverageSpeedReleased));

}  // namespace

// The statistics screen's "Feet Traveled" button: the distance stat raised by a random amount below
// 1000.
#include "demo/StatButton.h"

namespace {

using namespace game;

void FeetTraveledReleased(const Code& code) {
    const Value distance = code.Call<"random">(1000);
    const Value stat = code.Get(Var<"stat">);
    const Value travelled = code.Call<"steam_get_stat_float">(stat);
    code.Call<"steam_set_stat_float">(stat, travelled.Real() + distance.Real());
}

GAME_OBJECT(Obj_Steam_Stat_FeetsTraveled,
            GAME_HANDLER(Create_0, (demo::StatButtonCreate<"Feet Traveled", "FeetTraveled">)),
            GAME_HANDLER(Mouse_7, FeetTraveledReleased));

}  // namespace

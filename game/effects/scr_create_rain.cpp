// Starts a level's rain: its controller streams the drops.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kRainControl = 198;

Value scr_create_rain(const Script& s) {
    s.Call<"instance_create_layer">(0, 0, "Main", kRainControl);
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_rain, GAME_FUNCTION(scr_create_rain));

}  // namespace

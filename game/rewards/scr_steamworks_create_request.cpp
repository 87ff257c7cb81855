// Makes a leaderboard request of the kind with its call's arguments; the request makes its first
// attempt on its own next Step, never during this call.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

constexpr int kRequestObject = 211;

Value scr_steamworks_create_request(const Script& s) {
    const Value kind = s.Arg(0);
    const Value request = s.Call<"instance_create_depth">(0, 0, 0, kRequestObject);
    s.SetOn(request, Var<"_request_type">, kind);
    s.SetOn(request, Var<"steam_script">, s.Call<"ds_map_find_value">(ControllerMap(s, Var<"steam_script_map">), kind));
    s.SetOn(request, Var<"steam_script_request_args">, s.Arg(1));
    return Value();
}

GAME_SCRIPT_ASSET(scr_steamworks_create_request, GAME_FUNCTION(scr_steamworks_create_request));

}  // namespace

// One leaderboard request: it makes its call on its own Step, again every `request_timespan`
// frames while the service refuses it, records the id of the call the service accepted and then
// removes itself; after `request_retry_max` refusals it gives up. Requests are persistent, so that
// one waiting for its retry outlives a room change.
#include "rewards/Leaderboards.h"

#include <cmath>
#include <string>

namespace {

using namespace game;

void RequestCreate(const Code& code) {
    code.Set(Var<"timer">, 0);
    code.Set(Var<"retry_count">, 0);
    code.Set(Var<"_request_type">, -1);
    code.Set(Var<"steam_script">, -1);
    code.Set(Var<"steam_script_request_args">, -1);
    code.Set(Var<"request_id">, -1);
}

std::string Text(const Code& code, const Value& value) { return code.Call<"string">(value).Text(); }

// One attempt: the kind's executor makes the call; a result that is true is the accepted call's id.
bool Attempt(const Code& code) {
    const Value id =
        code.Call<"script_execute_ext">(code.Get(Var<"steam_script">), code.Get(Var<"steam_script_request_args">));
    code.Set(Var<"request_id">, id);
    code.Call<"show_debug_message">("request_id: " + Text(code, id));
    const Value type = code.Get(Var<"_request_type">);
    if (id.Truth()) {
        code.CallScript<"scr_steamworks_add_to_id_map">(type, id);
        code.Call<"steam_update">();
        code.Call<"show_debug_message">("Successfully sent request.");
        return true;
    }
    code.Call<"show_debug_message">("Request failed. Type: " + Text(code, type));
    code.Set(Var<"retry_count">, code.Get(Var<"retry_count">).Real() + 1);
    if (Less(code.Get(Var<"retry_count">).Real(), code.Get(Global<"request_retry_max">).Real())) {
        code.Call<"show_debug_message">("Attempt to retry sending request...");
    }
    return false;
}

void RequestStep(const Code& code) {
    bool finished = false;
    const double timer = code.Get(Var<"timer">).Real();
    if (Equal(std::fmod(timer, code.Get(Global<"request_timespan">).Real()), 0)) finished = Attempt(code);
    const Value retryMax = code.Get(Global<"request_retry_max">);
    if (GreaterEqual(code.Get(Var<"retry_count">).Real(), retryMax.Real())) {
        code.Call<"show_debug_message">("Couldnt send request after " + Text(code, retryMax) + " attempts. Type: " +
                                        Text(code, code.Get(Var<"_request_type">)));
        finished = true;
    }
    code.Set(Var<"timer">, timer + 1);
    if (finished) code.Call<"instance_destroy">();
}

GAME_OBJECT(obj_steam_request_parent, GAME_HANDLER(Create_0, RequestCreate), GAME_HANDLER(Step_0, RequestStep));

}  // namespace

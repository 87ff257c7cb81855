// The matchmaking screen's "Search" button: asks for a lobby id and joins it; only the answer to
// its latest dialog counts, and a cancelled or empty one does nothing.
#include "common/GameCode.h"
#include "runtime/values/StringParse.h"

namespace {

using namespace game;

void JoinCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, "Search");
    code.Set(Var<"request">, -4);
}

void JoinLeftReleased(const Code& code) { code.Set(Var<"request">, code.Call<"get_string_async">("Lobby ID:", "")); }

void JoinDialog(const Code& code) {
    const Value answer = code.Get(BuiltinVar<"async_load">);
    if (!Equal(code.Call<"ds_map_find_value">(answer, "id"), code.Get(Var<"request">))) return;
    if (!code.Call<"ds_map_find_value">(answer, "status").Truth()) return;
    const Value typed = code.Call<"ds_map_find_value">(answer, "result");
    if (Equal(typed, Value(""))) return;
    // A text that is no whole number would stop the game with int64's error: it joins nothing.
    int64_t id = 0;
    if (!String_ParseInt64(typed.Text().c_str(), &id)) return;
    code.Call<"steam_lobby_join_id">(code.Call<"int64">(typed));
}

GAME_OBJECT(Obj_Steam_Networking_Join_Specific, GAME_HANDLER(Create_0, JoinCreate),
            GAME_HANDLER(Mouse_7, JoinLeftReleased), GAME_HANDLER(Other_63, JoinDialog));

}  // namespace

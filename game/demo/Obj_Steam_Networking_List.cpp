// The matchmaking screen's "Refresh" button: the old rows go, then the demo's lobbies are asked for.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kListSlot = 408;
constexpr int kEqual = 0;  // the service's comparison code for equality

void ListCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, "Refresh");
}

void ListLeftReleased(const Code& code) {
    code.With(Value(kListSlot), [](const Code& row) { row.Call<"instance_destroy">(); });
    code.Call<"steam_lobby_list_add_string_filter">("isOrvaneTest", "true", kEqual);
    code.Call<"steam_lobby_list_request">();
}

GAME_OBJECT(Obj_Steam_Networking_List, GAME_HANDLER(Create_0, ListCreate), GAME_HANDLER(Mouse_7, ListLeftReleased));

}  // namespace
